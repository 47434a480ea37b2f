// Printing native output trees: the shape each kind of native node takes in
// JSON, strings escaped, and the trees that are no native tree, named by path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "native_json.h"
#include "ymap_oc_bgp_api.h"

namespace {

struct Add {
    const char *path;
    const char *value = nullptr;
    uint32_t multi = 0;
    const char *ns = YMAP_NATIVE_NS;
    int32_t operation = ZEL_OP_NONE; // of a source node being deleted or removed; none without
};

// Macros, not constants, so that the paths join with neighbouring string literals both in the adds
// and in the expected messages.
#define LOC_RIB "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib"
#define ROUTE LOC_RIB "/routes/route"

// schema_instances: multi adds make the innermost list or leaf-list of their
// path anew, as the runner has it; else their last step.
std::string print(const std::vector<Add> &adds, bool schema_instances = false) {
    zel::Host host;
    if (schema_instances)
        host.multi_instance = zel::native_multi_instance;
    std::vector<zel_map_node> sources(adds.size());
    for (std::size_t i = 0; i < adds.size(); i++) {
        const Add &a = adds[i];
        zel_map_node *src = nullptr;
        if (a.operation != ZEL_OP_NONE) {
            src = &sources[i];
            src->operation = a.operation;
            src->node_flags = ZEL_NODE_HAS_OPERATION;
        }
        EXPECT_EQ(zel_map_datatree_add_path_flagged(host.ctx(), host.out(), a.path, a.ns, a.value, src, nullptr,
                                                    a.multi, 0),
                  0u)
            << a.path;
    }
    return zel::print_native(host.out_root());
}

TEST(NativePrint, EachKindTakesItsShapeInInsertionOrder) {
    // The two value-less multi adds of ROUTE open two entries, and what follows each goes into it:
    // next-hop ends up in the first, community in the second. path-id is added after next-hop and
    // printed after it, so the order is that of the adds and not of the schema.
    EXPECT_EQ(print({
                  {LOC_RIB "/num-routes/num-routes"}, // a leaf without value
                  {ROUTE, nullptr, 1},
                  {ROUTE "/route", "10.0.0.0/8"},
                  {ROUTE "/ext-attributes-list/cluster", "192.0.2.1", 1},
                  {ROUTE "/ext-attributes-list/cluster", "192.0.2.2", 1},
                  {ROUTE "/route-attr-list/next-hop"}, // a container without children
                  {ROUTE "/path-id", "7"},              // numbers stay strings
                  {ROUTE, nullptr, 1},                  // an entry without children
                  {ROUTE "/route-attr-list/community", nullptr, 1},
                  {ROUTE "/route-attr-list/community/objects", "65000:1"},
              }),
              R"({
  "Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {
    "bgp-rib": {
      "afi-safi-table": {
        "ipv4-unicast": {
          "loc-rib": {
            "num-routes": {
              "num-routes": null
            },
            "routes": {
              "route": [
                {
                  "route": "10.0.0.0/8",
                  "ext-attributes-list": {
                    "cluster": [
                      "192.0.2.1",
                      "192.0.2.2"
                    ]
                  },
                  "route-attr-list": {
                    "next-hop": {}
                  },
                  "path-id": "7"
                },
                {
                  "route-attr-list": {
                    "community": [
                      {
                        "objects": "65000:1"
                      }
                    ]
                  }
                }
              ]
            }
          }
        }
      }
    }
  }
}
)");
}

// The first route entry of a printed document, the layout checked above.
nlohmann::ordered_json first_route(const std::string &text) {
    // On the non-const temporary, operator[] inserts null for a missing member instead of
    // throwing, so a changed layout shows up as an unequal null. The entry is copied out before
    // the parsed document is destroyed.
    return nlohmann::ordered_json::parse(text)["Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp"]["bgp-rib"]["afi-safi-table"]
                                              ["ipv4-unicast"]["loc-rib"]["routes"]["route"][0];
}

// A request as the OpenConfig-to-native walk makes it: list entries made by
// adds of their leaves, leaf-lists selected by a value-less add.
TEST(NativePrint, SelectionsAndEntriesMadeByTheirLeaves) {
    // The two multi adds of objects make two community entries, the second with a null leaf. The
    // two value-less adds of cluster collapse into a single null, which is how a selected
    // leaf-list prints.
    const std::string text = print(
        {
            {ROUTE, nullptr, 1},
            {ROUTE "/route-attr-list/community/objects", "65000:1", 1},
            {ROUTE "/route-attr-list/community/objects", nullptr, 1},
            {ROUTE "/ext-attributes-list/cluster", nullptr, 1},
            {ROUTE "/ext-attributes-list/cluster", nullptr, 1},
        },
        true);
    // ordered_json compares members in their order too, so this also pins route-attr-list ahead of
    // ext-attributes-list.
    EXPECT_EQ(first_route(text), nlohmann::ordered_json::parse(R"({
        "route-attr-list": {"community": [{"objects": "65000:1"}, {"objects": null}]},
        "ext-attributes-list": {"cluster": null}})"));
}

// A leaf-list the walk gave values and selected as well (a content match,
// then the select-all of its container) prints every add in order, null
// standing for every value, and its annotations follow the same elements;
// given values alone or selected alone, it prints as an array or null.
struct LeafListCase {
    const char *name;
    std::vector<Add> adds; // of cluster, below one route
    const char *printed;   // the route's ext-attributes-list
};

#define CLUSTER ROUTE "/ext-attributes-list/cluster"
#define DELETE_ANNOTATION R"({"ietf-netconf:operation": "delete"})"

const LeafListCase kLeafLists[] = {
    {"Values", {{CLUSTER, "192.0.2.1", 1}, {CLUSTER, "192.0.2.2", 1}}, R"({"cluster": ["192.0.2.1", "192.0.2.2"]})"},
    {"Selected", {{CLUSTER, nullptr, 1}, {CLUSTER, nullptr, 1}}, R"({"cluster": null})"},
    {"ValueThenSelected", {{CLUSTER, "192.0.2.1", 1}, {CLUSTER, nullptr, 1}}, R"({"cluster": ["192.0.2.1", null]})"},
    {"SelectedThenValue", {{CLUSTER, nullptr, 1}, {CLUSTER, "192.0.2.1", 1}}, R"({"cluster": [null, "192.0.2.1"]})"},
    {"SelectedBetweenValues", {{CLUSTER, "192.0.2.1", 1}, {CLUSTER, nullptr, 1}, {CLUSTER, "192.0.2.2", 1}},
     R"({"cluster": ["192.0.2.1", null, "192.0.2.2"]})"},
    {"ValuesAnnotated", {{CLUSTER, "192.0.2.1", 1}, {CLUSTER, "192.0.2.2", 1, YMAP_NATIVE_NS, ZEL_OP_DELETE}},
     R"({"cluster": ["192.0.2.1", "192.0.2.2"], "@cluster": [null, )" DELETE_ANNOTATION "]}"},
    // One annotation for the null, the first operation of its adds.
    {"SelectedAnnotated",
     {{CLUSTER, nullptr, 1}, {CLUSTER, nullptr, 1, YMAP_NATIVE_NS, ZEL_OP_DELETE},
      {CLUSTER, nullptr, 1, YMAP_NATIVE_NS, ZEL_OP_REMOVE}},
     R"({"cluster": null, "@cluster": )" DELETE_ANNOTATION "}"},
    {"SelectionAnnotated", {{CLUSTER, "192.0.2.1", 1}, {CLUSTER, nullptr, 1, YMAP_NATIVE_NS, ZEL_OP_DELETE}},
     R"({"cluster": ["192.0.2.1", null], "@cluster": [null, )" DELETE_ANNOTATION "]}"},
    {"ValueAnnotatedBesideASelection",
     {{CLUSTER, nullptr, 1}, {CLUSTER, "192.0.2.1", 1, YMAP_NATIVE_NS, ZEL_OP_DELETE}},
     R"({"cluster": [null, "192.0.2.1"], "@cluster": [null, )" DELETE_ANNOTATION "]}"},
};

TEST(NativePrint, LeafListsGivenValuesAndSelected) {
    for (const LeafListCase &c : kLeafLists) {
        SCOPED_TRACE(c.name);
        std::vector<Add> adds = {{ROUTE, nullptr, 1}};
        adds.insert(adds.end(), c.adds.begin(), c.adds.end());
        const std::string text = print(adds, true);
        EXPECT_EQ(first_route(text)["ext-attributes-list"], nlohmann::ordered_json::parse(c.printed)) << text;
        EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n") << "not as dump(2) prints it";
    }
}

TEST(NativePrint, AnEmptyTreeIsAnEmptyDocument) { EXPECT_EQ(print({}), "{}\n"); }

// JSON escapes for quote, backslash and control characters; other UTF-8 as is.
TEST(NativePrint, StringsAreEscaped) {
    // The expected text alternates raw literals, for the escapes the printer writes, with ordinary
    // ones, for the bytes it passes through. DEL (0x7f) is among the latter: JSON demands escapes
    // only below 0x20.
    EXPECT_THAT(print({{ROUTE, nullptr, 1},
                       {ROUTE "/route-attr-list/as-path", "a\"b\\c\nd\te\x01/\xc3\xa9\b\f\r\x1f\x7f"}}),
                testing::HasSubstr(R"("as-path": "a\"b\\c\nd\te\u0001/)"
                                   "\xc3\xa9"
                                   R"(\b\f\r\u001f)"
                                   "\x7f\"\n"));
}

struct ErrorCase {
    const char *name;
    std::vector<Add> adds;
    // The whole text of the error, compared for equality. A step added as multi carries its
    // instance number, counted from 1, so the second route reads ROUTE[2]; a step added without
    // multi carries none.
    const char *message;
};

const ErrorCase kErrors[] = {
    {"NotANativeTop", {{"/bgp-rib/afi-safis"}}, "/bgp-rib: no node of the native model"},
    {"NotANativeNode", {{ROUTE, nullptr, 1}, {ROUTE, nullptr, 1}, {ROUTE "/prefix", "10/8"}},
     ROUTE "[2]/prefix: no node of the native model"},
    {"OtherNamespace", {{LOC_RIB "/num-routes/num-routes", "1", 0, YMAP_OC_RIB_BGP_NS}},
     LOC_RIB "/num-routes/num-routes: added in namespace \"" YMAP_OC_RIB_BGP_NS "\", not the native one"},
    {"ContainerWithValue", {{LOC_RIB, "x"}}, LOC_RIB ": a container takes no value, got \"x\""},
    {"ContainerAsMulti", {{LOC_RIB, nullptr, 1}}, LOC_RIB "[1]: a container is not added as multi"},
    {"ListEntryNotMulti", {{ROUTE}}, ROUTE ": a list entry is added as multi"},
    {"ListEntryWithValue", {{ROUTE, "x", 1}}, ROUTE "[1]: a list entry takes no value, got \"x\""},
    {"LeafAsMulti", {{ROUTE, nullptr, 1}, {ROUTE "/route-attr-list/med", "1", 1}},
     ROUTE "[1]/route-attr-list/med[1]: a leaf is not added as multi"},
    {"LeafWithChildren", {{LOC_RIB "/num-routes/num-routes/x"}},
     LOC_RIB "/num-routes/num-routes: a leaf has no children"},
    {"LeafListValueNotMulti", {{ROUTE, nullptr, 1}, {ROUTE "/ext-attributes-list/cluster", "192.0.2.1"}},
     ROUTE "[1]/ext-attributes-list/cluster: a leaf-list value is added as multi"},
    {"ValueNotUtf8", {{LOC_RIB "/num-routes/num-routes", "\xff"}},
     LOC_RIB "/num-routes/num-routes: the value is no UTF-8"},
};

class NativePrintError : public testing::TestWithParam<ErrorCase> {};

TEST_P(NativePrintError, NamesThePath) {
    // Caught by hand, since both the text and path() are examined. An exception of another type
    // escapes to gtest, which fails the test.
    try {
        print(GetParam().adds);
        ADD_FAILURE() << "printed without error";
    } catch (const zel::NativeTreeError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
        // Ties path() to the message: the text has to begin with exactly that path and a colon.
        EXPECT_THAT(GetParam().message, testing::StartsWith(e.path() + ": "));
    }
}

// The case names become parts of test names, so gtest needs them unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(NativePrint, NativePrintError, testing::ValuesIn(kErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// The host keeps one node per tag unless multi; a tree built otherwise must
// not lose one of them silently.
TEST(NativePrint, ANodeGivenTwiceIsRefused) {
    // Linked by hand, because two plain adds of /oc-bgp would meet in one node. The children are
    // pointers to these locals, which therefore have to outlive the print.
    zel::OutNode root, first, second;
    first.rec.tag = second.rec.tag = "oc-bgp";
    root.children.push_back(&first);
    root.children.push_back(&second);
    try {
        zel::print_native(root);
        ADD_FAILURE() << "printed without error";
    } catch (const zel::NativeTreeError &e) {
        EXPECT_EQ(std::string(e.what()), "/oc-bgp: given twice");
    }
}

TEST(NativeKind, KnowsTheNativeSchemaOnly) {
    using zel::NativeKind;
    EXPECT_EQ(zel::native_kind("/oc-bgp"), NativeKind::container);
    EXPECT_EQ(zel::native_kind(ROUTE), NativeKind::list);
    EXPECT_EQ(zel::native_kind(ROUTE "/route"), NativeKind::leaf);
    EXPECT_EQ(zel::native_kind(ROUTE "/ext-attributes-list/cluster"), NativeKind::leaf_list);
    // A leaf of the other address family, below a neighbor, so that the lookup is tried outside
    // the loc-rib branch too.
    EXPECT_EQ(zel::native_kind("/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/open-config-neighbors/"
                               "open-config-neighbor/adj-rib-in-pre/num-routes/num-routes"),
              NativeKind::leaf);
    // Near misses: a trailing slash, a missing leading one, a name cut short that is still a
    // prefix of a real path, a path without its top node, and the instance number that error paths
    // carry but schema paths do not.
    for (const char *none : {"", "/", "oc-bgp", "/oc-bgp/", "/oc-bgp/bgp-ri", "/bgp-rib", ROUTE "[1]"})
        EXPECT_EQ(zel::native_kind(none), std::nullopt) << none;
}

// The node a multi add makes anew: the innermost list or leaf-list.
TEST(NativeKind, MultiInstanceIsTheInnermostListOrLeafList) {
    const struct {
        std::string path, instance;
    } cases[] = {
        {ROUTE, ROUTE},
        {ROUTE "/route-attr-list/community/objects", ROUTE "/route-attr-list/community"},
        {ROUTE "/ext-attributes-list/cluster", ROUTE "/ext-attributes-list/cluster"},
        {ROUTE "/route-attr-list/med", ROUTE},
        {LOC_RIB "/num-routes/num-routes", LOC_RIB "/num-routes/num-routes"}, // no list: the whole path
        {"/elsewhere/x", "/elsewhere/x"},
    };
    // The function returns a length, not a path. For ROUTE/route-attr-list/med it is the length of
    // ROUTE, so the prefix cut off here is the list entry to be made anew.
    for (const auto &c : cases)
        EXPECT_EQ(c.path.substr(0, zel::native_multi_instance(c.path)), c.instance) << c.path;
}

} // namespace
