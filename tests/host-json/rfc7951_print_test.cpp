// Printing output trees through the published model: key leaves taken from
// anywhere in their entry, identities by their value namespace, and the
// trees the model refuses, named by path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libyang/libyang.h>

#include "oc_typed.h"
#include "rfc7951.h"
#include "time_zone.h"
#include "when_false_tree.h"
#include "ymap_oc_bgp_api.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// One call of zel_map_datatree_add_path_flagged, as build() makes it. Paths carry no instance
// numbers: a path below a list goes to the entry added last, so two adds of a route followed by
// one of its attributes/med put the med into route[2]. That makes the order of a vector of these
// part of the test.
struct Add {
    std::string path;
    // Null is an add without a value, as containers and list entries need; "" is a leaf whose
    // value is the empty string. The text is not owned, so a string behind c_str() has to outlive
    // the build() that reads it.
    const char *value = nullptr;
    // Non-zero asks for a new instance of the last step of the path: a further list entry, or a
    // further value of a leaf-list. Set on a leaf or container that is already there, it makes the
    // second instance that LeafTwice and ContainerTwice expect to be refused.
    uint32_t multi = 0;
    const char *value_ns = nullptr; // set on the record the add hands back
    // Namespace of the node itself, while value_ns is that of an identity given as the value. The
    // two differ for afi-safi-name, a node of one module whose value is defined in another.
    const char *ns = YMAP_OC_RIB_BGP_NS;
};

constexpr const char *kAfi = "/bgp-rib/afi-safis/afi-safi";
constexpr const char *kName = "/bgp-rib/afi-safis/afi-safi/afi-safi-name";

// Loaded on first use and then shared by the tests of the process, so the YANG modules are not
// parsed again for each case. It is const, and the tests pass what varies, such as the format and
// the bound, with each call.
const zel::OcModel &model() {
    static const zel::OcModel m;
    return m;
}

// Replays the adds in order into the host's output tree. A failed add is reported with its path
// and the rest still run, so one bad path can bring further failures after it.
void build(zel::Host &host, const std::vector<Add> &adds) {
    for (const Add &a : adds) {
        zel_map_node *rec = nullptr;
        EXPECT_EQ(zel_map_datatree_add_path_flagged(host.ctx(), host.out(), a.path.c_str(), a.ns, a.value, nullptr,
                                                    &rec, a.multi, 0),
                  0u)
            << a.path;
        // The add has no parameter for the namespace of a value, so it goes on the record handed
        // back, together with the flag that marks it as set. The null check keeps a failed add,
        // already reported above, from ending the whole test program.
        if (a.value_ns != nullptr && rec != nullptr) {
            rec->value_ns = a.value_ns;
            rec->node_flags2 |= ZEL_NODE2_VALUE_NS;
        }
    }
}

// Takes a fresh host for each call, so no tree carries over from one print to the next. An error
// is not caught here: a test that expects a document fails on the exception.
std::string print(const std::vector<Add> &adds, zel::OcModel::Format format = zel::OcModel::Format::json) {
    zel::Host host;
    build(host, adds);
    return model().print(host.out_root(), format);
}

// validate_up_to 0: typed only, never validated by libyang.
std::string error_of(const zel::Host &host, std::size_t validate_up_to) {
    std::string text;
    zel::TextOutput out(text);
    try {
        model().print(host.out_root(), {zel::OcModel::Format::json, validate_up_to}, out);
    } catch (const std::runtime_error &e) {
        // The tree has to be refused before the first byte goes out; otherwise whoever reads the
        // output would be left with the start of a document that never ends.
        EXPECT_EQ(text, "") << "printed before the error";
        return e.what();
    }
    // Stands for success, and tests compare with this exact text. No expected message may start
    // with it, or a tree that prints would pass for one refused.
    return "printed without error";
}

std::string error_of(const std::vector<Add> &adds, std::size_t validate_up_to) {
    zel::Host host;
    build(host, adds);
    return error_of(host, validate_up_to);
}

// Both keys come late on purpose: neighbor-address after num-routes, and prefix after best-path.
// The neighbors are also added before loc-rib, which the schema puts first, and the last route has
// no leaves at all.
const std::vector<Add> kNeighborKeyLast = {
    {kAfi, nullptr, 1},
    {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor", nullptr, 1},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-in-pre/num-routes", "3"},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/neighbor-address", "192.0.2.1"},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/best-path", "true"},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/prefix", "10.0.0.0/8"},
    {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1},
};

// The output follows the schema, not the adds: loc-rib comes before neighbors and each key leads
// its entry. num-routes is a string because RFC 7951 writes 64-bit numbers so, while best-path is
// a bare boolean. The empty route prints as {}, since that list can do without a key; a neighbor
// without its address is refused, as EntryWithoutItsKey shows.
TEST(Rfc7951Print, KeysFromAnywhereInTheEntryIdentitiesByTheirNamespace) {
    EXPECT_EQ(print(kNeighborKeyLast), R"({
  "openconfig-rib-bgp:bgp-rib": {
    "afi-safis": {
      "afi-safi": [
        {
          "afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST",
          "ipv4-unicast": {
            "loc-rib": {
              "routes": {
                "route": [
                  {
                    "prefix": "10.0.0.0/8",
                    "best-path": true
                  },
                  {}
                ]
              }
            },
            "neighbors": {
              "neighbor": [
                {
                  "neighbor-address": "192.0.2.1",
                  "adj-rib-in-pre": {
                    "num-routes": "3"
                  }
                }
              ]
            }
          }
        }
      ]
    }
  }
}
)");
}

// The add gives only the bare name IPV4_UNICAST. The prefix and its xmlns declaration come from
// the value namespace on the record, where JSON writes the module name instead.
TEST(Rfc7951Print, XmlCarriesTheIdentityNamespace) {
    EXPECT_THAT(print(kNeighborKeyLast, zel::OcModel::Format::xml),
                HasSubstr("<afi-safi-name xmlns:oc-bgp-types=\"http://openconfig.net/yang/bgp-types\">"
                          "oc-bgp-types:IPV4_UNICAST</afi-safi-name>"));
}

// Messages are compared by their start only, so those that end in "rejected: " leave the reason
// that follows open.
struct ErrorCase {
    const char *name;
    std::vector<Add> adds;
    const char *message;   // the error starts with it
    // False means that a print with validation off succeeds. PrintError checks that as well, so
    // the flag cannot be left at true for an error only validation finds.
    bool typed = true;     // found by typing; else only by libyang's validation
};

// Numbers in the paths count from 1 under one parent, and only instances made by a multi add have
// one. In LeafTwice the first num-routes is added without multi and the second with it, so the
// second is reported as num-routes[1], not [2].
const ErrorCase kErrorCases[] = {
    {"ValueTheTypeRejects",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/med", "fast"}},
     "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/routes/route[2]/attributes/med: value \"fast\" "
     "rejected: "},
    {"PrefixOfTheOtherFamily",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/prefix", "2001:db8::/32"}},
     "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/routes/route[1]/prefix: value \"2001:db8::/32\" "
     "rejected: "},
    {"IdentityWithoutItsNamespace", {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST"}},
     "/bgp-rib/afi-safis/afi-safi[1]: key [afi-safi-name='IPV4_UNICAST'] rejected: Invalid identityref"},
    {"IdentityOfAnUnknownNamespace", {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, "urn:example:types"}},
     "/bgp-rib/afi-safis/afi-safi[1]/afi-safi-name: value namespace \"urn:example:types\" is of no module"},
    {"EntryWithoutItsKey",
     {{kAfi, nullptr, 1}, {kName, "IPV6_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor", nullptr, 1}},
     "/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/neighbors/neighbor[1]: list entry without its key "
     "\"neighbor-address\""},
    {"NodeTheModelLacks", {{"/bgp-rib/afi-safis/num-routes", "1"}},
     "/bgp-rib/afi-safis/num-routes: the model has no node \"num-routes\" here"},
    {"ForeignNamespace", {{"/bgp-rib", nullptr, 0, nullptr, "urn:example:other"}},
     "/bgp-rib: namespace \"urn:example:other\" is of no module of the model"},
    {"ContainerWithAValue", {{"/bgp-rib/afi-safis", "x"}}, "/bgp-rib/afi-safis: a container takes no value"},
    {"AfiContainerOfTheOtherFamily",
     {{kAfi, nullptr, 1}, {kName, "IPV6_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast", nullptr}},
     ocbgp_test::kWhenFalseRefused, false},
    {"KeyTwice",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS}, {kAfi, nullptr, 1},
      {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS}},
     "/bgp-rib/afi-safis/afi-safi[2]: a second entry with the key "
     "[afi-safi-name='openconfig-bgp-types:IPV4_UNICAST']"},
    // JSON has one member of a name in an object: a second instance of a
    // container or leaf cannot be printed.
    {"LeafTwice",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/num-routes", "1"},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/num-routes", "2", 1}},
     "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/num-routes[1]: a leaf given twice"},
    {"ContainerTwice", {{"/bgp-rib", nullptr, 1}, {"/bgp-rib/afi-safis"}, {"/bgp-rib/afi-safis", nullptr, 1}},
     "/bgp-rib[1]/afi-safis[1]: a container given twice"},
    {"LeafWithChildren",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/num-routes/x", "1"}},
     "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/num-routes: a leaf has no children"},
};

class PrintError : public testing::TestWithParam<ErrorCase> {};

// Validation always runs here, so errors of both kinds come up. A typing error must keep its own
// message even so, which shows that typing comes before libyang's validation.
TEST_P(PrintError, NamesThePath) {
    EXPECT_THAT(error_of(GetParam().adds, zel::OcModel::kAlwaysValidate), StartsWith(GetParam().message));
}

// The bound 0 switches validation off: typing errors must read the same as before, and
// AfiContainerOfTheOtherFamily has to print.
TEST_P(PrintError, TypingAloneFindsAllButWhatOnlyValidationCan) {
    if (GetParam().typed)
        EXPECT_THAT(error_of(GetParam().adds, 0), StartsWith(GetParam().message));
    else
        EXPECT_EQ(error_of(GetParam().adds, 0), "printed without error");
}

// The case name becomes part of the test name, so it has to be unique in its table and made of
// letters, digits and underscores. BoundCase names go only to SCOPED_TRACE and may hold spaces.
INSTANTIATE_TEST_SUITE_P(Rfc7951, PrintError, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct BoundCase {
    const char *name;
    std::size_t validate_up_to;
    // One element for each route, its value the number of communities in that route: {0, 0, 0} is
    // three routes without any, {4} a single route with four.
    std::vector<std::size_t> routes; // their communities (ocbgp_test::add_when_false_tree)
    bool validated;
};

// libyang validates a tree when no list or leaf-list in it holds more
// entries under one parent than validate_up_to, and never at 0.
TEST(Rfc7951Print, ValidatesUpToTheLongestListsBound) {
    // With bound 3, four routes are one too many, and so are four communities in one route. {3, 3}
    // holds six communities in all but three under each parent, and the two routes are within the
    // bound too, so that tree is still validated.
    const BoundCase cases[] = {
        {"routes at the bound", 3, {0, 0, 0}, true},
        {"routes one past it", 3, {0, 0, 0, 0}, false},
        {"communities one past it", 3, {4}, false},
        {"communities of two routes count apart", 3, {3, 3}, true},
        {"bound 0", 0, {0}, false},
    };
    for (const BoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host;
        // The tree has a fault that typing passes and validation refuses. The result therefore
        // tells whether validation ran: a refusal means it did, a printed document that it was
        // skipped.
        ocbgp_test::add_when_false_tree(host, c.routes);
        const std::string error = error_of(host, c.validate_up_to);
        if (c.validated)
            EXPECT_THAT(error, StartsWith(ocbgp_test::kWhenFalseRefused));
        else
            EXPECT_EQ(error, "printed without error");
    }
}

constexpr const char *kRoute = "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route";

// Opens an IPV4_UNICAST entry with one route, then appends the given adds. They need not be leaves
// of that route: a case may set loc-rib/num-routes, or add kRoute again to go on in a second
// entry.
std::vector<Add> ipv4_route(std::vector<Add> leaves) {
    std::vector<Add> adds = {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
                             {kRoute, nullptr, 1}};
    for (Add &a : leaves)
        adds.push_back(a);
    return adds;
}

// Holds no expected text: what libyang prints for the same tree is the expectation, so a new case
// needs only its adds.
struct SameCase {
    const char *name;
    std::vector<Add> adds;
};

// Built at start-up, like the tables below that use it. Objects of one source file are initialised
// in the order they stand, so this has to stay above kSameCases and kDateCases.
const std::string kRouteLeaf = std::string(kRoute) + "/";

// What the printer must print as libyang does: quoting by type (a union by
// the member type its value took), canonical values, characters JSON and
// XML escape, module names, and the containers libyang leaves out.
const SameCase kSameCases[] = {
    {"NoTree", {}},
    // libyang prints a tree of nodes it leaves out otherwise than no tree.
    {"NothingButEmptyContainers", {{"/bgp-rib/afi-safis"}}},
    {"ValuesOfEveryType",
     ipv4_route({{"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/num-routes", "18446744073709551615"},
                 {kRouteLeaf + "prefix", "10.1.0.0/16"},
                 {kRouteLeaf + "attributes/med", "4294967295"},
                 {kRouteLeaf + "attributes/atomic-aggr", "false"},
                 {kRouteLeaf + "attributes/next-hop", "2001:DB8:0::1"},
                 {kRouteLeaf + "attributes/community", "65000:100", 1},
                 {kRouteLeaf + "attributes/community", "4259840100", 1},
                 {kRouteLeaf + "ext-attributes/aigp", "7"},
                 {kRouteLeaf + "ext-attributes/unknown-attribute", nullptr, 1},
                 {kRouteLeaf + "ext-attributes/unknown-attribute/attr-type", "99"},
                 {kRouteLeaf + "ext-attributes/unknown-attribute/attr-value", "AAE="},
                 {kRouteLeaf + "last-modified-date", "2016-04-11T10:00:00Z"},
                 {kRouteLeaf + "best-path", "true"}})},
    {"CharactersToEscape",
     ipv4_route({{kRouteLeaf + "attributes/as-path", "a\"b\\c\nd\te\rf\x01\x1f\x7f <&>' \xc3\xa9 \xe2\x80\xa8"}})},
    {"EmptyString", ipv4_route({{kRouteLeaf + "attributes/as-path", ""}})},
    {"DatesAtTheEdgesOfTheirFields",
     ipv4_route({{kRouteLeaf + "last-modified-date", "2016-02-29T23:59:59.999+23:59"},
                 {kRouteLeaf + "last-update-received", "2000-12-31T00:00:00-00:00"}})},
    {"EmptyContainersAndEntries",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes"}, {kRoute, nullptr, 1},
      {kRouteLeaf + "attributes/aggregator"}, {kRoute, nullptr, 1},
      {"/bgp-rib/afi-safis/afi-safi", nullptr, 1}, {kName, "IPV6_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
      {"/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors"}}},
    {"ChildrenInSchemaOrderInstancesInAddOrder",
     ipv4_route({{kRouteLeaf + "best-path", "true"},
                 {kRouteLeaf + "attributes/community", "65000:2", 1},
                 {kRouteLeaf + "attributes/med", "1"},
                 {kRouteLeaf + "attributes/community", "65000:1", 1},
                 {kRouteLeaf + "prefix", "10.0.0.0/8"},
                 {kRoute, nullptr, 1},
                 {kRouteLeaf + "prefix", "10.0.0.0/9"}})},
};

// text with every `from` replaced by `to`.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    // Goes on behind each match, so text put in is not searched again. `from` must not be empty:
    // an empty one is found at the same place forever.
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(from, at);
        // Without a further match, found is npos and the length is far too large; substr cuts it
        // to what is left. For "a\rb" the first round appends "a" and the replacement, and the
        // second, from offset 2, the closing "b".
        out.append(text.substr(at, found - at));
        if (found == std::string_view::npos)
            return out;
        out.append(to);
        at = found + from.size();
    }
}

class SameAsLibyang : public testing::TestWithParam<SameCase> {};

// libyang writes a date as the model does only in a process at UTC.
TEST_P(SameAsLibyang, InBothFormats) {
    // Declared before anything is printed and kept to the end of the test, so that both formats
    // and both printers work in the same zone.
    const ScopedTimeZone utc("UTC0");
    zel::Host host;
    build(host, GetParam().adds);
    // Both formats are printed twice from one tree, so a printer that changed the tree would show
    // up in a later comparison.
    for (const auto format : {zel::OcModel::Format::json, zel::OcModel::Format::xml}) {
        SCOPED_TRACE(format == zel::OcModel::Format::json ? "json" : "xml");
        std::string expected = model().print_by_libyang(host.out_root(), format);
        // libyang writes a CR in XML text as it is, which a reader takes for
        // a line feed; the printer writes the reference.
        if (format == zel::OcModel::Format::xml)
            expected = replaced(expected, "\r", "&#13;");
        EXPECT_EQ(model().print(host.out_root(), format), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, SameAsLibyang, testing::ValuesIn(kSameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A date-and-time libyang takes but would print as another instant: it
// rolls each field beyond its range over into the next.
std::vector<Add> dated(const char *date) { return ipv4_route({{kRouteLeaf + "last-modified-date", date}}); }

// The part common to all date errors. dated() makes one afi-safi and one route, so both numbers
// are 1. The messages in kDateCases go on right after the opening quote, with the date itself.
const std::string kDateRejected = "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/routes/route[1]/"
                                  "last-modified-date: value \"";

// Each date has one field out of range. 2016 is a leap year with 29 days in February, so the 30th
// would roll over to 1 March; 1900 is none, being divisible by 100 but not by 400. 23:59:60+01:00
// is 22:59:60 in UTC, so it does not end a UTC day and is no leap second.
const ErrorCase kDateCases[] = {
    {"ThirteenthMonth", dated("2016-13-01T00:00:00Z"),
     "2016-13-01T00:00:00Z\" rejected: no such date and time (libyang would make it 2017-01-01T00:00:00"},
    {"MonthZero", dated("2016-00-10T00:00:00Z"), "2016-00-10T00:00:00Z\" rejected: no such date and time"},
    {"ThirtiethOfFebruary", dated("2016-02-30T00:00:00Z"),
     "2016-02-30T00:00:00Z\" rejected: no such date and time (libyang would make it 2016-03-01T00:00:00"},
    {"TwentyNinthOfFebruaryOutsideALeapYear", dated("1900-02-29T00:00:00Z"),
     "1900-02-29T00:00:00Z\" rejected: no such date and time"},
    {"DayZero", dated("2016-04-00T00:00:00Z"), "2016-04-00T00:00:00Z\" rejected: no such date and time"},
    {"ThirtyFirstOfApril", dated("2016-04-31T00:00:00Z"), "2016-04-31T00:00:00Z\" rejected: no such date and time"},
    {"Hour24", dated("2016-04-11T24:00:00Z"), "2016-04-11T24:00:00Z\" rejected: no such date and time"},
    {"Minute60", dated("2016-04-11T10:60:00Z"), "2016-04-11T10:60:00Z\" rejected: no such date and time"},
    // A second 60 is a leap second only as the last of a UTC day.
    {"SecondSixtyOfAnotherMinute", dated("2016-12-31T23:58:60Z"),
     "2016-12-31T23:58:60Z\" rejected: no such date and time (libyang would make it 2016-12-31T23:59:00"},
    {"SecondSixtyOfAnotherHourOnceOffset", dated("2016-12-31T23:59:60+01:00"),
     "2016-12-31T23:59:60+01:00\" rejected: no such date and time"},
    {"OffsetOf25Hours", dated("2016-04-11T10:00:00+25:00"),
     "2016-04-11T10:00:00+25:00\" rejected: no such date and time"},
    {"OffsetOf60Minutes", dated("2016-04-11T10:00:00-05:60"),
     "2016-04-11T10:00:00-05:60\" rejected: no such date and time"},
};

class PrintDateError : public testing::TestWithParam<ErrorCase> {};

// Runs without validation: typing alone has to refuse these dates, or a tree too long to be
// validated would print them as another instant.
TEST_P(PrintDateError, IsRefusedNotRolledOver) {
    EXPECT_THAT(error_of(GetParam().adds, 0), StartsWith(kDateRejected + GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, PrintDateError, testing::ValuesIn(kDateCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A leap second names its instant as written, which libyang would make the
// next day's first second: it is printed as written, and validates.
TEST(Rfc7951Print, LeapSecondsAsWritten) {
    // All four are the last second of a UTC day: 15:59:60 at -08:00 is 23:59:60 UTC, and 00:59:60
    // at +01:00 on 1 January is 23:59:60 UTC on 31 December. They are checked against the text
    // given, not in SameAsLibyang, because libyang's output would differ.
    for (const char *date : {"1990-12-31T23:59:60Z", "1990-12-31T15:59:60-08:00", "2016-12-31T23:59:60.25Z",
                             "2017-01-01T00:59:60+01:00"}) {
        SCOPED_TRACE(date);
        EXPECT_THAT(print(dated(date)), HasSubstr("\"last-modified-date\": \"" + std::string(date) + "\""));
        EXPECT_THAT(print(dated(date), zel::OcModel::Format::xml),
                    HasSubstr("<last-modified-date>" + std::string(date) + "</last-modified-date>"));
    }
}

// The nodes of a tree point into the schema of its context, so the context has to go last. The
// tests declare the tree after the context, and locals are destroyed in reverse order.
struct LyCtxFree {
    void operator()(ly_ctx *ctx) const { ly_ctx_destroy(ctx); }
};
using LyCtx = std::unique_ptr<ly_ctx, LyCtxFree>;

// Frees the siblings at the top level as well, not just the node held. unique_ptr skips the call
// when a failed parse left null.
struct LyTreeFree {
    void operator()(lyd_node *tree) const { lyd_free_all(tree); }
};
using LyTree = std::unique_ptr<lyd_node, LyTreeFree>;

// The document as an XML reader has it: end-of-line handling (XML 1.0,
// 2.11), which libyang's parser leaves out, then libyang's parse.
LyTree read_xml(ly_ctx *ctx, const std::string &xml) {
    // The pairs have to go first: with lone CRs replaced first, "\r\n" would become two line
    // feeds. A CR written as &#13; is not touched, as only the raw character is replaced, and that
    // is the difference these tests rely on.
    const std::string normalised = replaced(replaced(xml, "\r\n", "\n"), "\r", "\n");
    lyd_node *tree = nullptr;
    // Strict, so an element the schema does not know is an error instead of being dropped; parse
    // only, so nothing is validated. The check does not end the function, which may then return
    // null.
    EXPECT_EQ(lyd_parse_data_mem(ctx, normalised.c_str(), LYD_XML, LYD_PARSE_STRICT | LYD_PARSE_ONLY, 0, &tree),
              LY_SUCCESS)
        << normalised;
    return LyTree(tree);
}

// Values an XML reader would read otherwise than written, as text.
const char *const kNormalisedValues[] = {"64501\r64502", "a\r\nb", "\r", "\r\n", "x\ny", "\t", " <&>\"' "};

TEST(Rfc7951Print, XmlReadsBackAsTheMappedValues) {
    std::vector<Add> adds = {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS}};
    // One route for each value, so the as-path nodes come back in the order of the table and can
    // be compared element by element.
    for (const char *value : kNormalisedValues) {
        adds.push_back({kRoute, nullptr, 1});
        adds.push_back({kRouteLeaf + "attributes/as-path", value});
    }
    const std::string xml = print(adds, zel::OcModel::Format::xml);
    ly_ctx *raw = nullptr;
    // Modules are searched for in the model's directory only; without the flag, libyang would also
    // look in the directory the test is started from.
    ASSERT_EQ(ly_ctx_new(zel::OcModel::default_dir().c_str(), LY_CTX_DISABLE_SEARCHDIR_CWD, &raw), LY_SUCCESS);
    const LyCtx ctx(raw);
    // The types module is loaded by name too, because libyang accepts an identity as a value only
    // from an implemented module, and a mere import does not make it one. The afi-safi-name in the
    // document needs this.
    for (const char *name : {"openconfig-rib-bgp", "openconfig-bgp-types"})
        ASSERT_NE(ly_ctx_load_module(ctx.get(), name, nullptr, nullptr), nullptr) << name;
    const LyTree tree = read_xml(ctx.get(), xml);
    ly_set *found = nullptr;
    ASSERT_EQ(lyd_find_xpath(tree.get(), "//attributes/as-path", &found), LY_SUCCESS);
    // Copies, since the strings belong to the tree.
    std::vector<std::string> values;
    for (uint32_t i = 0; i < found->count; i++)
        values.emplace_back(lyd_get_value(found->dnodes[i]));
    // Frees the set alone. With no destructor given, the nodes stay with the tree, which frees
    // them later.
    ly_set_free(found, nullptr);
    EXPECT_THAT(values, testing::ElementsAreArray(kNormalisedValues));
}

// libyang prints a namespace as it is; the model's have nothing to escape,
// so a module of its own holds every character that needs it.
TEST(Rfc7951Print, XmlAttributeValuesReadBackAsWritten) {
    ly_ctx *raw = nullptr;
    ASSERT_EQ(ly_ctx_new(nullptr, 0, &raw), LY_SUCCESS);
    const LyCtx ctx(raw);
    // Has no single quote, because the module text below wraps it in single quotes. YANG takes all
    // other characters there as they are, including the double quote and the line ends.
    const std::string ns = "urn:example:a&b<c>\"d\te\nf\rg\r\nh";
    const std::string yang = "module m { yang-version 1.1; namespace '" + ns + "'; prefix m; leaf v { type string; } }";
    ASSERT_EQ(lys_parse_mem(ctx.get(), yang.c_str(), LYS_IN_YANG, nullptr), LY_SUCCESS);
    zel::Host host;
    build(host, {{"/v", "x", 0, nullptr, ns.c_str()}});
    std::string xml;
    zel::TextOutput out(xml);
    // Goes to the emitter directly, since OcModel prints by the published model and this tree
    // belongs to module m.
    zel::emit_xml(zel::TypedTree(ctx.get(), host.out_root()), ctx.get(), out);
    // Tabs and line ends must be references: an XML reader turns raw ones in an attribute value
    // into spaces. The CR and LF of the pair each get their own, or they would be read as one line
    // end.
    EXPECT_EQ(xml, "<v xmlns=\"urn:example:a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f&#13;g&#13;&#10;h\">x</v>\n");
    const LyTree tree = read_xml(ctx.get(), xml);
    ASSERT_NE(tree, nullptr);
    // The parser finds the module by the namespace it read, so one changed character would already
    // have left no tree.
    EXPECT_STREQ(tree->schema->module->ns, ns.c_str());
}

// The directory belongs in the message, as it is what a user with a wrong path has to correct.
TEST(Rfc7951Print, ModelDirectoryWithoutTheModelIsNamed) {
    try {
        zel::OcModel m("/nonexistent/yang");
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/yang"));
    }
}

// A key is handed to libyang whole, however long: only a message cuts it.
// Two keys alike in their first 128 bytes are two entries.
TEST(Rfc7951Print, LongKeysReachLibyangWhole) {
    // Each key is 209 bytes: 8 for the address and the percent sign, 200 of z, and a last byte
    // that alone tells the two apart. Anything that cut them at 128 would take the second neighbor
    // for a duplicate of the first.
    const std::string zone = "fe80::1%" + std::string(200, 'z'), first = zone + "a", second = zone + "b";
    const std::string neighbor = "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor";
    std::vector<Add> adds = {{kAfi, nullptr, 1},
                             {kName, "IPV6_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS},
                             {neighbor, nullptr, 1},
                             {neighbor + "/neighbor-address", first.c_str()},
                             {neighbor, nullptr, 1},
                             {neighbor + "/neighbor-address", second.c_str()}};
    const std::string printed = print(adds);
    EXPECT_THAT(printed, HasSubstr("\"" + first + "\""));
    EXPECT_THAT(printed, HasSubstr("\"" + second + "\""));
    // The last add is the address of the second neighbor. Given the first one's key, the same tree
    // now has a real duplicate.
    adds.back().value = first.c_str();
    // Only here is the key shortened, so the expected text is built with the same elide() instead
    // of spelling out where the cut falls.
    EXPECT_EQ(error_of(adds, 0), "/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/neighbors/neighbor[2]: a second entry "
                                 "with the key [neighbor-address='" +
                                     zel::elide(first) + "']");
}

} // namespace
