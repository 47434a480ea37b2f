// Reading RFC 7951 documents into input trees: namespaces, identities, list
// and leaf-list arrays, edit operations, and the documents refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rfc7951.h"

namespace {

using testing::ElementsAreArray;

// Short names for the namespaces the cases use.
std::string ns_name(const char *ns) {
    if (ns == nullptr)
        return "null";
    const std::string s = ns;
    if (s == "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper")
        return "native";
    if (s == "http://openconfig.net/yang/rib/bgp")
        return "oc";
    if (s == "http://openconfig.net/yang/bgp-types")
        return "oc-types";
    return s;
}

// One line per node, pre-order, two blanks of indent per level:
// "tag ns=N [=value] [vns=N] [op=K] [{count}]".
void dump(const zel_map_node &n, int depth, std::vector<std::string> &out) {
    std::string line(2 * depth, ' ');
    line += std::string(n.tag) + " ns=" + ns_name(n.ns);
    if (n.node_flags & ZEL_NODE_HAS_VALUE)
        line += std::string(" =") + n.value;
    else if (n.value != nullptr)
        line += " VALUE-WITHOUT-FLAG";
    if (n.node_flags2 & ZEL_NODE2_VALUE_NS)
        line += " vns=" + ns_name(n.value_ns);
    else if (n.value_ns != nullptr)
        line += " VNS-WITHOUT-FLAG";
    if (n.node_flags & ZEL_NODE_HAS_OPERATION)
        line += " op=" + std::to_string(n.operation);
    if (n.node_flags & ZEL_NODE_HAS_CHILDREN)
        line += " {" + std::to_string(n.child_count) + "}";
    out.push_back(line);
    for (uint32_t i = 0; i < n.child_count; i++)
        dump(n.children[i], depth + 1, out);
}

using Mode = zel::JsonTree::Mode;

std::vector<std::string> read(const std::string &json, Mode mode) {
    zel::JsonTree tree(json, mode);
    std::vector<std::string> out;
    for (const zel_map_node &n : tree.top())
        dump(n, 0, out);
    return out;
}

struct ReadCase {
    const char *name;
    const char *json;
    std::vector<std::string> nodes;
    Mode mode = Mode::data_tree;
};

const ReadCase kReadCases[] = {
    {"NamespaceInheritedUntilRequalified",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"a": {"b": 1, "openconfig-rib-bgp:c": {"d": 2}}, "e": 3}})",
     {"oc-bgp ns=native {2}", "  a ns=native {2}", "    b ns=native =1", "    c ns=oc {1}", "      d ns=oc =2",
      "  e ns=native =3"}},
    {"UnknownModuleIsForeign", R"({"example-ext:x": {"y": "v"}, "Norvane-Velanos-ipv4-bgp-oc-oper:z": 1})",
     {"x ns=urn:ocbgp:module:example-ext {1}", "  y ns=urn:ocbgp:module:example-ext =v", "z ns=native =1"}},
    {"IdentityPrefixOfAKnownModuleOnly",
     R"({"openconfig-rib-bgp:l": ["openconfig-bgp-types:IPV4_UNICAST", "openconfig-rib-bgp:X",
                                   "example-ext:Y", "65000:100", ":Z", "openconfig-bgp-types:"]})",
     {"l ns=oc =IPV4_UNICAST vns=oc-types", "l ns=oc =X vns=oc", "l ns=oc =example-ext:Y", "l ns=oc =65000:100",
      "l ns=oc =:Z", "l ns=oc = vns=oc-types"}},
    {"ListEntriesAndLeafListMembersAreSiblingsInOrder",
     R"({"m:top": {"first": 0, "route": [{"p": "a"}, {"p": "b"}, {}], "cluster": ["x", "y"], "last": 9}})",
     {"top ns=urn:ocbgp:module:m {7}", "  first ns=urn:ocbgp:module:m =0", "  route ns=urn:ocbgp:module:m {1}",
      "    p ns=urn:ocbgp:module:m =a", "  route ns=urn:ocbgp:module:m {1}", "    p ns=urn:ocbgp:module:m =b",
      "  route ns=urn:ocbgp:module:m {0}", "  cluster ns=urn:ocbgp:module:m =x",
      "  cluster ns=urn:ocbgp:module:m =y", "  last ns=urn:ocbgp:module:m =9"}},
    {"ScalarsKeepTheirJsonText",
     R"({"m:t": {"i": 42, "n": -7, "big": 18446744073709551615, "f": 1.5, "e": 2.50E+3, "yes": true,
                 "no": false, "s": " 0100 ", "empty": [null], "c": {}}})",
     {"t ns=urn:ocbgp:module:m {10}", "  i ns=urn:ocbgp:module:m =42", "  n ns=urn:ocbgp:module:m =-7",
      "  big ns=urn:ocbgp:module:m =18446744073709551615", "  f ns=urn:ocbgp:module:m =1.5",
      "  e ns=urn:ocbgp:module:m =2.50E+3",
      "  yes ns=urn:ocbgp:module:m =true", "  no ns=urn:ocbgp:module:m =false",
      "  s ns=urn:ocbgp:module:m = 0100 ", "  empty ns=urn:ocbgp:module:m", "  c ns=urn:ocbgp:module:m {0}"}},
    {"OperationsOnObjectsEntriesLeavesAndLeafListMembers",
     R"({"m:t": {"@": {"ietf-netconf:operation": "replace"},
                 "@leaf": {"ietf-netconf:operation": "delete"}, "leaf": 1,
                 "e": [{"@": {"ietf-netconf:operation": "create"}}, {"k": 2}],
                 "ll": ["a", "b", "c"], "@ll": [null, {"ietf-netconf:operation": "remove"}, {}],
                 "c": {"@": {"ietf-netconf:operation": "merge", "example-ext:note": 7}},
                 "empty": [null], "@empty": {"ietf-netconf:operation": "delete"}}})",
     {"t ns=urn:ocbgp:module:m op=1 {8}", "  leaf ns=urn:ocbgp:module:m =1 op=4",
      "  e ns=urn:ocbgp:module:m op=2 {0}", "  e ns=urn:ocbgp:module:m {1}", "    k ns=urn:ocbgp:module:m =2",
      "  ll ns=urn:ocbgp:module:m =a", "  ll ns=urn:ocbgp:module:m =b op=5", "  ll ns=urn:ocbgp:module:m =c",
      "  c ns=urn:ocbgp:module:m op=3 {0}", "  empty ns=urn:ocbgp:module:m op=4"}},
    // Requests: selection nodes (null, {}), content-match values, identities,
    // operations, and members of other modules, as a subtree filter has them.
    {"RequestSelectionsAndContentMatches",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST",
           "ipv4-unicast": {"loc-rib": {"num-routes": null, "routes": {"route": [{"prefix": "10.0.0.0/8",
                            "attributes": {"med": 10, "next-hop": null, "as-path": [null]}}]}}}}]}}})",
     {"bgp-rib ns=oc {1}", "  afi-safis ns=oc {1}", "    afi-safi ns=oc {2}",
      "      afi-safi-name ns=oc =IPV4_UNICAST vns=oc-types", "      ipv4-unicast ns=oc {1}",
      "        loc-rib ns=oc {2}", "          num-routes ns=oc", "          routes ns=oc {1}",
      "            route ns=oc {2}", "              prefix ns=oc =10.0.0.0/8", "              attributes ns=oc {3}",
      "                med ns=oc =10", "                next-hop ns=oc", "                as-path ns=oc"},
     Mode::request},
    {"RequestOperationsAndForeignMembers",
     R"({"openconfig-rib-bgp:bgp-rib": {"@": {"ietf-netconf:operation": "merge"},
          "afi-safis": {"@": {"ietf-netconf:operation": "delete"}}, "sel": null,
          "@sel": {"ietf-netconf:operation": "remove"}, "example-ext:x": null, "example-ext:y": {"z": "1"}}})",
     {"bgp-rib ns=oc op=3 {4}", "  afi-safis ns=oc op=4 {0}", "  sel ns=oc op=5",
      "  x ns=urn:ocbgp:module:example-ext", "  y ns=urn:ocbgp:module:example-ext {1}",
      "    z ns=urn:ocbgp:module:example-ext =1"},
     Mode::request},
};

class Read : public testing::TestWithParam<ReadCase> {};

TEST_P(Read, Nodes) { EXPECT_THAT(read(GetParam().json, GetParam().mode), ElementsAreArray(GetParam().nodes)); }

// What a data tree refuses only: in a request, a bare null is a leaf without
// value, wherever a leaf stands.
TEST(Rfc7951Read, BareNullIsAnErrorOnlyInADataTree) {
    const std::string json = R"({"m:t": null, "m:u": {"a": null}})";
    EXPECT_THROW(zel::JsonTree(json, Mode::data_tree), zel::JsonError);
    EXPECT_THAT(read(json, Mode::request), ElementsAreArray({"t ns=urn:ocbgp:module:m",
                                                             "u ns=urn:ocbgp:module:m {1}",
                                                             "  a ns=urn:ocbgp:module:m"}));
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, Read, testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Rfc7951Read, ChildrenOfOneNodeShareOneArray) {
    zel::JsonTree tree(R"({"m:t": {"a": 1, "l": [{"x": 1}, {"x": 2}], "b": {"y": 3}}})");
    const zel_map_node &t = tree.top()[0];
    ASSERT_EQ(t.child_count, 4u);
    EXPECT_STREQ(t.children[3].tag, "b");
    EXPECT_STREQ(t.children[3].children[0].tag, "y");
    EXPECT_EQ(t.children[1].tag, t.children[2].tag); // one copy of a repeated tag
    EXPECT_EQ(t.children[1].ns, t.children[3].children[0].ns);
    zel::JsonTree empty(R"({"m:t": {}})");
    EXPECT_EQ(empty.top()[0].children, nullptr);
}

struct ErrorCase {
    const char *name;
    const char *json;
    const char *message;
    Mode mode = Mode::data_tree;
};

const ErrorCase kErrorCases[] = {
    {"Truncated", R"({"m:t": )",
     "malformed JSON: parse error at line 1, column 9: syntax error while parsing value - unexpected end of "
     "input; expected '[', '{', or a literal"},
    {"DocumentNotAnObject", "[1]", "a document is a JSON object"},
    {"TopLevelUnqualified", R"({"t": {}})", "/t: a top-level member is qualified by its module"},
    {"BareNull", R"({"m:t": {"a": null}})", "/m:t/a: null stands only alone, as [null]"},
    {"NullAmongValues", R"({"m:t": {"a": [1, null]}})", "/m:t/a/1: null stands only alone, as [null]"},
    {"RequestNullAmongValues", R"({"m:t": {"a": [1, null]}})", "/m:t/a/1: null stands only alone, as null or [null]",
     Mode::request},
    {"RequestNullAmongEntries", R"({"m:t": {"l": [{}, null]}})",
     "/m:t/l/1: null stands only alone, as null or [null]", Mode::request},
    {"EmptyArray", R"({"m:t": {"a": []}})", "/m:t/a: an empty array holds no list entry or leaf-list value"},
    {"NestedArray", R"({"m:t": {"a": [[1]]}})", "/m:t/a/0: arrays do not nest"},
    {"EntriesAndValuesMixed", R"({"m:t": {"a": [{}, 1]}})",
     "/m:t/a/1: an array holds list entries or leaf-list values, not both"},
    {"MemberTwice", R"({"m:t": {"a": 1, "b": 2, "a": 3}})", "/m:t/a: member given twice"},
    {"MemberTwiceInALaterEntry", R"({"m:t": {"l": [{"x": [1, 2]}, {"x": 1, "y": {}, "y": {}}]}})",
     "/m:t/l/1/y: member given twice"},
    {"PointerEscapes", R"({"m:t": {"a/b~": 1, "a/b~": 2}})", "/m:t/a~1b~0: member given twice"},
    {"NameWithoutLocalPart", R"({"m:t": {"x:": 1}})", "/m:t/x:: malformed member name \"x:\""},
    {"NameWithoutModule", R"({"m:t": {":x": 1}})", "/m:t/:x: malformed member name \":x\""},
    {"NameWithTwoColons", R"({"m:t": {"a:b:c": 1}})", "/m:t/a:b:c: malformed member name \"a:b:c\""},
    {"AnnotationOfNothing", R"({"m:t": {"@a": {"ietf-netconf:operation": "delete"}}})",
     "/m:t/@a: annotates no member \"a\""},
    {"AnnotationOfAContainer", R"({"m:t": {"c": {}, "@c": {"ietf-netconf:operation": "delete"}}})",
     "/m:t/@c: a container or list entry is annotated by the \"@\" inside it"},
    {"AnnotationOfAList", R"({"m:t": {"l": [{}], "@l": [{"ietf-netconf:operation": "delete"}]}})",
     "/m:t/@l: a container or list entry is annotated by the \"@\" inside it"},
    {"LeafListAnnotatedByAnObject", R"({"m:t": {"l": [1, 2], "@l": {"ietf-netconf:operation": "delete"}}})",
     "/m:t/@l: a leaf-list is annotated by an array of one entry per value"},
    {"LeafListAnnotationTooShort", R"({"m:t": {"l": [1, 2], "@l": [null]}})",
     "/m:t/@l: a leaf-list is annotated by an array of one entry per value"},
    {"UnknownOperation", R"({"m:t": {"a": 1, "@a": {"ietf-netconf:operation": "erase"}}})",
     "/m:t/@a/ietf-netconf:operation: no edit operation: \"erase\""},
    {"OperationNotAString", R"({"m:t": {"@": {"ietf-netconf:operation": 4}}})",
     "/m:t/@/ietf-netconf:operation: no edit operation: 4"},
    {"AnnotationUnqualified", R"({"m:t": {"@": {"operation": "delete"}}})",
     "/m:t/@/operation: an annotation is qualified by its module"},
    {"AnnotationsNotAnObject", R"({"m:t": {"@": "delete"}})", "/m:t/@: annotations are a JSON object"},
    {"DocumentAnnotated", R"({"@": {"ietf-netconf:operation": "delete"}, "m:t": {}})",
     "/@: \"@\" of the document annotates no node"},
    // A C string would end at U+0000: "64501" would stand for the whole value.
    {"NulInAValue", R"({"m:t": {"as-path": "64501\u0000 64502"}})",
     "/m:t/as-path: a string holds U+0000, which no YANG value or name can"},
    {"NulInALeafListValue", R"({"m:t": {"l": ["a", "b\u0000"]}})",
     "/m:t/l/1: a string holds U+0000, which no YANG value or name can"},
    {"NulInAMemberName", R"({"m:t": {"a\u0000b": 1}})",
     "/m:t: a member name holds U+0000, which no YANG value or name can"},
    {"NulInAnAnnotation", R"({"m:t": {"@": {"ietf-netconf:operation": "delete\u0000"}}})",
     "/m:t/@/ietf-netconf:operation: a string holds U+0000, which no YANG value or name can"},
    {"NullBeforeAnotherValue", R"({"m:t": {"a": [null, 1]}})", "/m:t/a/0: null stands only alone, as [null]"},
    {"NullBeforeANestedArray", R"({"m:t": {"a": [null, [1]]}})", "/m:t/a/0: null stands only alone, as [null]"},
    {"MemberTwiceInAnAnnotation", R"({"m:t": {"@": {"a:x": 1, "a:x": 2}}})", "/m:t/@/a:x: member given twice"},
    {"AnnotationTwice", R"({"m:t": {"@": {}, "@": {}}})", "/m:t/@: member given twice"},
    {"DocumentAnArrayOfObjects", R"([{"m:t": {}}])", "a document is a JSON object"},
    {"DocumentAScalar", R"("m:t")", "a document is a JSON object"},
    // nlohmann's parser gives up on it, and says so by another exception.
    {"NumberBeyondDouble", R"({"m:t": {"n": -1e999}})", "malformed JSON: number overflow parsing '-1e999'"},
    {"TrailingText", R"({"m:t": {}} x)",
     "malformed JSON: parse error at line 1, column 13: syntax error while parsing value - invalid literal; "
     "last read: '\"m:t\": {}} x'; expected end of input"},
};

class ReadError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, Message) {
    try {
        zel::JsonTree tree(GetParam().json, GetParam().mode);
        ADD_FAILURE() << "read without error";
    } catch (const zel::JsonError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
        const std::string pointer = std::string(GetParam().message).substr(0, e.pointer().size());
        EXPECT_EQ(e.pointer(), e.pointer().empty() ? "" : pointer);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, ReadError, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The deepest nodes of both models are 16 levels down: 64 is read, deeper
// is refused as soon as it is reached, however deep the document goes on.
TEST(Rfc7951Read, NestingDeeperThanTheLimitIsRefusedWhileReading) {
    struct Case {
        std::size_t depth;
        bool refused;
    } cases[] = {{zel::JsonTree::kMaxDepth, false}, {zel::JsonTree::kMaxDepth + 1, true}, {100000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        std::string open, close;
        for (std::size_t level = 1; level < c.depth; level++)
            open += level % 2 == 1 ? R"({"m:l": )" : "[";
        for (std::size_t level = c.depth - 1; level >= 1; level--)
            close += level % 2 == 1 ? "}" : "]";
        const std::string json = open + "{}" + close;
        if (!c.refused) {
            EXPECT_NO_THROW(zel::JsonTree{json});
            continue;
        }
        try {
            zel::JsonTree tree(json);
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            std::string pointer;
            for (std::size_t level = 1; level <= zel::JsonTree::kMaxDepth; level++)
                pointer += level % 2 == 1 ? "/m:l" : "/0";
            EXPECT_EQ(e.pointer(), pointer);
            EXPECT_THAT(e.what(), testing::EndsWith(": nested deeper than 64 objects and arrays, deeper than any "
                                                    "node of the models"));
        }
    }
}

// m:t holding a container c, a list l, a leaf f and a leaf-list ll.
class TinySchema : public zel::SchemaView {
  public:
    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        if (std::string_view(ns) != "urn:ocbgp:module:m")
            return std::nullopt;
        for (const Tiny &t : kNodes)
            if (t.parent == parent && std::string_view(t.tag) == tag)
                return Node{&t, t.kind, t.inner};
        return std::nullopt;
    }

  private:
    struct Tiny {
        const void *parent;
        const char *tag, *kind;
        bool inner;
    };
    static const Tiny kNodes[5];
};

const TinySchema::Tiny TinySchema::kNodes[5] = {
    {nullptr, "t", "container", true},        {&kNodes[0], "c", "container", true},
    {&kNodes[0], "l", "list", true},          {&kNodes[0], "f", "leaf", false},
    {&kNodes[0], "ll", "leaf-list", false},
};

const ErrorCase kShapeErrors[] = {
    {"ContainerGivenAString", R"({"m:t": {"c": "x"}})", "/m:t/c: a value where the model has a container"},
    {"TopGivenAValue", R"({"m:t": true})", "/m:t: a value where the model has a container"},
    {"ContainerGivenAnEmptyLeaf", R"({"m:t": {"c": [null]}})", "/m:t/c: a value where the model has a container"},
    {"ListGivenValues", R"({"m:t": {"l": [1, 2]}})", "/m:t/l/0: a value where the model has a list"},
    {"ListEntryAfterAValue", R"({"m:t": {"l": [{}, 2]}})", "/m:t/l/1: a value where the model has a list"},
    {"LeafGivenAnObject", R"({"m:t": {"f": {}}})", "/m:t/f: an object where the model has a leaf"},
    {"LeafListGivenEntries", R"({"m:t": {"ll": [{}]}})", "/m:t/ll/0: an object where the model has a leaf-list"},
    {"RequestSelectsAContainerByNull", R"({"m:t": {"c": null}})", "/m:t/c: a value where the model has a container",
     Mode::request},
    {"QualifiedLikeItsParent", R"({"m:t": {"m:f": {}}})", "/m:t/m:f: an object where the model has a leaf"},
    // Syntax first, then the shapes RFC 7951 refuses, then the schema's.
    {"LoneNullBeforeTheSchema", R"({"m:t": {"c": [null, 1]}})", "/m:t/c/0: null stands only alone, as [null]"},
};

class ReadAgainstASchema : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadAgainstASchema, RefusesTheShapesItDoesNotHave) {
    const TinySchema schema;
    try {
        zel::JsonTree tree(GetParam().json, GetParam().mode, &schema);
        ADD_FAILURE() << "read without error";
    } catch (const zel::JsonError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, ReadAgainstASchema, testing::ValuesIn(kShapeErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// What the schema does not have is not checked, nor anything below it:
// members of other modules, unknown members, annotations.
TEST(Rfc7951Read, ASchemaChecksOnlyWhatItHas) {
    const TinySchema schema;
    for (const char *json : {
             R"({"m:t": {"c": {}, "l": [{}, {"f": 1}], "f": 1, "ll": ["a", "b"]}})",
             R"({"m:t": {"f": [null], "@f": {"ietf-netconf:operation": "delete"}}})",
             R"({"m:t": {"unknown": "x", "u": {"c": "x", "f": {}}}})",
             R"({"m:t": {"o:c": "x", "o:f": {"c": 1}}, "o:t": 1})",
             R"({"m:t": {"c": {"c": "x", "f": {}}}})",
         }) {
        SCOPED_TRACE(json);
        EXPECT_NO_THROW(zel::JsonTree(json, Mode::data_tree, &schema));
    }
}

TEST(Rfc7951Read, UnreadableFileSaysWhy) {
    for (const char *path : {"/nonexistent/tree.json", "/"}) {
        SCOPED_TRACE(path);
        try {
            zel::JsonTree::from_file(path);
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            EXPECT_THAT(e.what(), testing::StartsWith("unreadable: "));
        }
    }
}

} // namespace
