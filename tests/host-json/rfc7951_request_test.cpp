// Requests read against the published model: every value typed as RFC 7951
// writes its type and as libyang checks it, two entries of one key refused,
// members of modules the model lacks refused, and no member noted as ignored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "rfc7951.h"

namespace {

using Mode = zel::JsonTree::Mode;

const zel::OcModel &model() {
    static const zel::OcModel m;
    return m;
}

constexpr const char *kAfiSafi = "/openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi";
constexpr const char *kRoute = "/openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0/ipv4-unicast/loc-rib/routes/route/0";

// A request of the IPv4 unicast AFI-SAFI, its members after the name given.
std::string afi_safi(const std::string &members) {
    return R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": )"
           R"("openconfig-bgp-types:IPV4_UNICAST", )" +
           members + "}]}}}";
}

// A request of one IPv4 Loc-RIB route, its members after the prefix given.
std::string route(const std::string &members) {
    return afi_safi(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"prefix": "10.0.0.0/8", )" + members +
                    "}]}}}");
}

// The request's first refusal; empty when it is read.
std::string refusal(const std::string &json, const zel::SchemaView &schema = model().schema()) {
    try {
        zel::JsonTree tree(json, Mode::request, &schema);
    } catch (const zel::JsonError &e) {
        return e.what();
    }
    return {};
}

struct Case {
    const char *name;
    std::string json;
    std::string refused; // the refusal starts so; empty: read
};

// RFC 7951 section 6: integers of 32 bits and fewer are numbers, 64-bit ones
// strings, booleans true and false, the rest strings; a union's member types
// take a value each by its own encoding.
const Case kValues[] = {
    {"Uint32AsANumber", route(R"("attributes": {"local-pref": 100, "med": 0})"), ""},
    {"Uint32AsAString", route(R"("attributes": {"local-pref": "100"})"),
     std::string(kRoute) + "/attributes/local-pref: value \"100\" rejected: Invalid non-number-encoded uint32 value"},
    {"Uint32AsABoolean", route(R"("attributes": {"local-pref": true})"),
     std::string(kRoute) + "/attributes/local-pref: value true rejected: Invalid non-number-encoded uint32 value"},
    {"Uint32BeyondItsRange", route(R"("attributes": {"med": 4294967296})"),
     std::string(kRoute) + "/attributes/med: value 4294967296 rejected: Value \"4294967296\" is out of type uint32"},
    {"Uint32Negative", route(R"("attributes": {"med": -1})"), std::string(kRoute) + "/attributes/med: value -1 "},
    {"Uint32WithAnExponent", route(R"("attributes": {"med": 1e2})"),
     std::string(kRoute) + "/attributes/med: value 1e2 rejected: "},
    {"Uint16OfAKey", route(R"("ext-attributes": {"unknown-attribute": [{"attr-type": 65536}]})"),
     std::string(kRoute) + "/ext-attributes/unknown-attribute/0/attr-type: value 65536 rejected: "},
    {"Uint64AsAString", afi_safi(R"("ipv4-unicast": {"loc-rib": {"num-routes": "18446744073709551615"}})"), ""},
    // A 64-bit integer written as a string is decimal (RFC 7950 section
    // 9.2.1): no base prefix, no blanks.
    {"Uint64InHex", afi_safi(R"("ipv4-unicast": {"loc-rib": {"num-routes": "0x10"}})"),
     std::string(kAfiSafi) + "/0/ipv4-unicast/loc-rib/num-routes: value \"0x10\" rejected: Invalid type uint64 "
                             "value \"0x10\": a 64-bit integer is written in decimal digits, with an optional sign."},
    {"Uint64WithABlank", route(R"("ext-attributes": {"aigp": " 7"})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \" 7\" rejected: Invalid type uint64 value"},
    {"Uint64WithATrailingBlank", route(R"("ext-attributes": {"aigp": "7 "})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \"7 \" rejected: Invalid type uint64 value"},
    {"Uint64Empty", route(R"("ext-attributes": {"aigp": ""})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \"\" rejected: Invalid type uint64 value"},
    {"Uint64SignAlone", route(R"("ext-attributes": {"aigp": "-"})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \"-\" rejected: Invalid type uint64 value"},
    {"Uint64Negative", route(R"("ext-attributes": {"aigp": "-1"})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \"-1\" rejected: Value \"-1\" is out of type uint64"},
    {"Uint64BeyondItsRange", route(R"("ext-attributes": {"aigp": "018446744073709551616"})"),
     std::string(kRoute) + "/ext-attributes/aigp: value \"018446744073709551616\" rejected: "},
    {"Uint64AsANumber", afi_safi(R"("ipv4-unicast": {"loc-rib": {"num-routes": 5}})"),
     std::string(kAfiSafi) +
         "/0/ipv4-unicast/loc-rib/num-routes: value 5 rejected: Invalid non-num64-encoded uint64 value"},
    {"BooleanAsABoolean", route(R"("attributes": {"atomic-aggr": false}, "best-path": true)"), ""},
    {"BooleanAsAString", route(R"("best-path": "true")"),
     std::string(kRoute) + "/best-path: value \"true\" rejected: Invalid non-boolean-encoded boolean value"},
    {"StringAsANumber", route(R"("attributes": {"as-path": 64501})"),
     std::string(kRoute) + "/attributes/as-path: value 64501 rejected: Invalid non-string-encoded string value"},
    {"PrefixBeyond32", afi_safi(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"prefix": "10.0.0.0/33"}]}}})"),
     std::string(kRoute) + "/prefix: value \"10.0.0.0/33\" rejected: Unsatisfied pattern"},
    {"EnumerationUnknown", route(R"("attributes": {"origin": "FOO"})"),
     std::string(kRoute) + "/attributes/origin: value \"FOO\" rejected: Invalid enumeration value \"FOO\"."},
    {"BinaryNotBase64", route(R"("ext-attributes": {"unknown-attribute": [{"attr-type": 1, "attr-value": "AQI"}]})"),
     std::string(kRoute) + "/ext-attributes/unknown-attribute/0/attr-value: value \"AQI\" rejected: "},
    {"DateAndTimeMalformed", route(R"("last-modified-date": "yesterday")"),
     std::string(kRoute) + "/last-modified-date: value \"yesterday\" rejected: "},
    // libyang would read 30 February as 2 March.
    {"DateAndTimeThatIsNoDate", route(R"("last-modified-date": "2026-02-30T00:00:00Z")"),
     std::string(kRoute) + "/last-modified-date: value \"2026-02-30T00:00:00Z\" rejected: no such date and time"},
    {"DateAndTime", route(R"("last-modified-date": "2024-02-29T23:59:59+14:00")"), ""},
    // A second 60 is a leap second as the last of a UTC day only.
    {"LeapSecond", route(R"("last-modified-date": "1990-12-31T23:59:60Z", "last-update-received":
                              "1990-12-31T15:59:60-08:00")"),
     ""},
    {"SecondSixtyOfAnotherMinute", route(R"("last-modified-date": "1990-12-31T22:59:60Z")"),
     std::string(kRoute) + "/last-modified-date: value \"1990-12-31T22:59:60Z\" rejected: no such date and time"},
    // Identities: qualified by their module where it is not the leaf's.
    {"IdentityQualified", afi_safi(R"("ipv4-unicast": {})"), ""},
    {"IdentityUnqualified", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "IPV4_UNICAST"}]}}})",
     std::string(kAfiSafi) + "/0/afi-safi-name: value \"IPV4_UNICAST\" rejected: Invalid identityref "
                             "\"IPV4_UNICAST\" value - identity not found in module \"openconfig-rib-bgp\"."},
    {"IdentityOfTheWrongModule", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-rib-bgp:IPV4_UNICAST"}]}}})",
     std::string(kAfiSafi) + "/0/afi-safi-name: value \"openconfig-rib-bgp:IPV4_UNICAST\" rejected: "},
    {"IdentityOfAModuleTheModelLacks", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "example-ext:IPV4_UNICAST"}]}}})",
     std::string(kAfiSafi) + "/0/afi-safi-name: value \"example-ext:IPV4_UNICAST\" rejected: "},
    {"IdentityOfAnotherBase", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:AFI_SAFI_TYPE"}]}}})",
     std::string(kAfiSafi) + "/0/afi-safi-name: value \"openconfig-bgp-types:AFI_SAFI_TYPE\" rejected: "},
    // The identities of the RIB types module, in the base model's leaf and
    // in its augment's union of two bases.
    {"InvalidReason", route(R"("invalid-reason": "openconfig-rib-bgp-types:INVALID_CONFED")"), ""},
    {"RejectReasonOfEitherBase", route(R"("openconfig-rib-bgp-ext:reject-reason": "openconfig-rib-bgp-types:MED_HIGHER")"),
     ""},
    {"RejectReasonOfNeitherBase",
     route(R"("openconfig-rib-bgp-ext:reject-reason": "openconfig-rib-bgp-types:INVALID_CONFED")"),
     std::string(kRoute) + "/openconfig-rib-bgp-ext:reject-reason: value \"openconfig-rib-bgp-types:INVALID_CONFED\" "
                           "rejected: "},
    // The unions of the model: a standard community is a uint32 (a number)
    // or a string "N:N"; an extended community, strings only; an IP address,
    // an IPv4 or an IPv6 one.
    {"CommunityAsEachMember", route(R"("attributes": {"community": [65536, "65535:1", 4294901759]})"), ""},
    {"CommunityNumberAsAString", route(R"("attributes": {"community": [65536, "65536"]})"),
     std::string(kRoute) + "/attributes/community/1: value \"65536\" rejected: Invalid union value \"65536\""},
    {"CommunityNumberBeyondItsRange", route(R"("attributes": {"community": [65535]})"),
     std::string(kRoute) + "/attributes/community/0: value 65535 rejected: "},
    {"CommunityStringAsANumber", route(R"("attributes": {"community": [1.5]})"),
     std::string(kRoute) + "/attributes/community/0: value 1.5 rejected: "},
    {"ExtCommunityStrings", route(R"("ext-attributes": {"ext-community": ["65000:100", "route-target:65000:1"]})"), ""},
    {"ExtCommunityAsANumber", route(R"("ext-attributes": {"ext-community": [100]})"),
     std::string(kRoute) + "/ext-attributes/ext-community/0: value 100 rejected: "},
    {"NextHopOfEitherFamily", route(R"("attributes": {"next-hop": "2001:db8::1"})"), ""},
    {"NextHopNoAddress", route(R"("attributes": {"next-hop": "not-an-ip"})"),
     std::string(kRoute) + "/attributes/next-hop: value \"not-an-ip\" rejected: Invalid union value \"not-an-ip\""},
    // A selection node has no value to check: null, or [null] for a leaf not
    // of type empty.
    {"SelectionNodes", route(R"("attributes": {"med": null, "local-pref": [null], "community": [null]})"), ""},
    {"SelectionNodeOfAKey", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": null}, {"afi-safi-name": [null]}]}}})",
     ""},
};

class Request : public testing::TestWithParam<Case> {};

TEST_P(Request, ReadAgainstTheModel) {
    const std::string why = refusal(GetParam().json);
    if (GetParam().refused.empty())
        EXPECT_EQ(why, "");
    else
        EXPECT_THAT(why, testing::StartsWith(GetParam().refused));
}

const auto kCaseName = [](const auto &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Values, Request, testing::ValuesIn(kValues), kCaseName);

// Two entries of one key in a keyed list, compared by their canonical values
// (RFC 7950 section 7.8.2); entries without a key value are not compared.
const Case kKeys[] = {
    {"AfiSafiTwice", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST"},
          {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST"},
          {"ipv4-unicast": {}, "afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST"}]}}})",
     std::string(kAfiSafi) + "/2: a second entry with the key [afi-safi-name='openconfig-bgp-types:IPV4_UNICAST']"},
    {"NeighborTwiceAsWrittenOtherwise", afi_safi(R"("ipv4-unicast": {"neighbors": {"neighbor": [
          {"neighbor-address": "2001:db8::1"}, {"neighbor-address": "2001:DB8:0:0::1"}]}})"),
     std::string(kAfiSafi) + "/0/ipv4-unicast/neighbors/neighbor/1: a second entry with the key "
                             "[neighbor-address='2001:db8::1']"},
    {"UnknownAttributeTwice", route(R"("ext-attributes": {"unknown-attribute": [{"attr-type": 1}, {"attr-type": 1}]})"),
     std::string(kRoute) + "/ext-attributes/unknown-attribute/1: a second entry with the key [attr-type='1']"},
    {"EntriesOfOneKeyInTwoLists", afi_safi(R"("ipv4-unicast": {"neighbors": {"neighbor": [
          {"neighbor-address": "192.0.2.1", "adj-rib-in-pre": {"routes": {"route": [{"ext-attributes":
            {"unknown-attribute": [{"attr-type": 1}]}}]}}},
          {"neighbor-address": "192.0.2.2", "adj-rib-in-pre": {"routes": {"route": [{"ext-attributes":
            {"unknown-attribute": [{"attr-type": 1}]}}]}}}]}})"),
     ""},
    {"EntriesWithoutKeyValues", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {}, {"afi-safi-name": null}, {"ipv4-unicast": {}}, {"afi-safi-name": [null]}]}}})",
     ""},
    {"KeylessRoutesOfOnePrefix", afi_safi(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [
          {"prefix": "10.0.0.0/8"}, {"prefix": "10.0.0.0/8"}]}}})"),
     ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, Request, testing::ValuesIn(kKeys), kCaseName);

// A member named with a module must be a node of that module where it
// stands: one of a module the package lacks is refused wherever it stands,
// one of a module it has that holds no such node there (a namesake of
// another module's node among them) where its parent is a node of the
// model.  An unqualified member the model lacks is read for the walk to
// refuse; a request notes no member as ignored, its walk reads them all.
TEST(Rfc7951Request, MembersNamedWithAModuleAreNodesOfIt) {
    const std::string loc_rib = std::string(kAfiSafi) + "/0/ipv4-unicast/loc-rib";
    const struct {
        std::string json, refused; // empty: read
    } cases[] = {
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"example-ext:x": {}}})"),
         loc_rib + "/example-ext:x: no module \"example-ext\" in the model"},
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"no-such-node": {"example-ext:y": [1, 2]}}})"),
         loc_rib + "/no-such-node/example-ext:y: no module \"example-ext\" in the model"},
        {route(R"("attributes": {"med": 5, "openconfig-bgp-types:med": 7})"),
         std::string(kRoute) + "/attributes/openconfig-bgp-types:med: module \"openconfig-bgp-types\" has no node "
                               "\"med\" here"},
        {R"({"openconfig-rib-bgp:bgp-rib": {"openconfig-rib-bgp-ext:annotation": {}}})",
         "/openconfig-rib-bgp:bgp-rib/openconfig-rib-bgp-ext:annotation: module \"openconfig-rib-bgp-ext\" has no "
         "node \"annotation\" here"},
        {afi_safi(R"("ipv4-unicast": {"neighbors": {"neighbor": [{"openconfig-bgp-types:neighbor-address":
            "192.0.2.1"}]}})"),
         std::string(kAfiSafi) + "/0/ipv4-unicast/neighbors/neighbor/0/openconfig-bgp-types:neighbor-address: module "
                                 "\"openconfig-bgp-types\" has no node \"neighbor-address\" here"},
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"openconfig-rib-bgp:no-such-leaf": 3}})"),
         loc_rib + "/openconfig-rib-bgp:no-such-leaf: module \"openconfig-rib-bgp\" has no node \"no-such-leaf\" "
                   "here"},
        // Modules of the package that hold no data node: one nothing
        // imports, and imported ones.
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"openconfig-policy-types:x": 1}})"),
         loc_rib + "/openconfig-policy-types:x: module \"openconfig-policy-types\" has no node \"x\" here"},
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"ietf-inet-types:w": null}})"),
         loc_rib + "/ietf-inet-types:w: module \"ietf-inet-types\" has no node \"w\" here"},
        {route(R"("openconfig-rib-bgp-ext:reject-reason": "openconfig-rib-bgp-types:MED_HIGHER",
                  "openconfig-rib-bgp:best-path": true)"),
         ""},
        {afi_safi(R"("ipv4-unicast": {"loc-rib": {"no-such-node": {"openconfig-bgp-types:x": {"y": 1}}}})"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(refusal(c.json), c.refused);
    }
    zel::JsonTree tree(cases[std::size(cases) - 1].json, Mode::request, &model().schema());
    EXPECT_EQ(tree.unknown_member_count(), 0u);
    EXPECT_THAT(tree.unknown_members(), testing::IsEmpty());
}

// The first node of `tag` below n, depth first; null when none.
const zel_map_node *find(const zel_map_node &n, std::string_view tag) {
    for (uint32_t i = 0; i < n.child_count; i++) {
        const zel_map_node &c = n.children[i];
        if (c.tag == tag)
            return &c;
        if (const zel_map_node *below = find(c, tag))
            return below;
    }
    return nullptr;
}

// Values and keys reach the walk as their type writes them, libyang's
// canonical form; an identity of any module of the package as its name in
// that module's namespace; a leap second as written.
TEST(Rfc7951Request, ValuesAreReadInTheirCanonicalForm) {
    const struct {
        const char *name, *members, *tag, *value, *value_ns;
    } cases[] = {
        {"Ipv6Key", R"("ipv4-unicast": {"neighbors": {"neighbor": [{"neighbor-address": "2001:DB8:0::1"}]}})",
         "neighbor-address", "2001:db8::1", nullptr},
        {"PrefixHostBits", R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"prefix": "10.0.0.1/8"}]}}})",
         "prefix", "10.0.0.0/8", nullptr},
        {"Uint64LeadingZeros", R"("ipv4-unicast": {"loc-rib": {"num-routes": "0007"}})", "num-routes", "7", nullptr},
        // Read as decimal, where libyang alone reads "010" as octal 8 and
        // refuses "08".
        {"Uint64LeadingZeroIsNoOctal", R"("ipv4-unicast": {"loc-rib": {"num-routes": "010"}})", "num-routes", "10",
         nullptr},
        {"Uint64LeadingZeroBeforeAnEight", R"("ipv4-unicast": {"loc-rib": {"num-routes": "08"}})", "num-routes", "8",
         nullptr},
        {"Uint64Plus", R"("ipv4-unicast": {"loc-rib": {"num-routes": "+5"}})", "num-routes", "5", nullptr},
        {"Uint64MinusZero", R"("ipv4-unicast": {"loc-rib": {"num-routes": "-00"}})", "num-routes", "0", nullptr},
        {"Uint64Largest",
         R"("ipv4-unicast": {"loc-rib": {"num-routes": "0018446744073709551615"}})", "num-routes",
         "18446744073709551615", nullptr},
        // A date-and-time as its instant in UTC, whatever the process's time
        // zone; as written where UTC would leave the model's years.
        {"DateInUtc",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"last-modified-date": "2024-05-14T15:15:11.5+05:45"}]}}})",
         "last-modified-date", "2024-05-14T09:30:11.5+00:00", nullptr},
        {"DateWestOfYear9999",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"last-modified-date": "9999-12-31T23:59:59-23:59"}]}}})",
         "last-modified-date", "9999-12-31T23:59:59-23:59", nullptr},
        {"AddressWithAZone",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"attributes": {"next-hop": "192.0.2.1%eth0"}}]}}})",
         "next-hop", "192.0.2.1%eth0", nullptr},
        {"IdentityOfTheAfiSafis", R"("ipv4-unicast": {})", "afi-safi-name", "IPV4_UNICAST",
         "http://openconfig.net/yang/bgp-types"},
        {"IdentityOfTheRibTypes",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"invalid-reason":
              "openconfig-rib-bgp-types:INVALID_AS_LOOP"}]}}})",
         "invalid-reason", "INVALID_AS_LOOP", "http://openconfig.net/yang/rib/bgp-types"},
        {"IdentityOfAUnionInTheAugment",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"openconfig-rib-bgp-ext:reject-reason":
              "openconfig-rib-bgp-types:REJECTED_IMPORT_POLICY"}]}}})",
         "reject-reason", "REJECTED_IMPORT_POLICY", "http://openconfig.net/yang/rib/bgp-types"},
        {"LeapSecond",
         R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"last-modified-date": "1990-12-31T15:59:60-08:00"}]}}})",
         "last-modified-date", "1990-12-31T15:59:60-08:00", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zel::JsonTree tree(afi_safi(c.members), Mode::request, &model().schema());
        const zel_map_node *n = find(tree.top()[0], c.tag);
        ASSERT_NE(n, nullptr);
        EXPECT_STREQ(n->value, c.value);
        if (c.value_ns == nullptr) {
            EXPECT_EQ(n->node_flags2 & ZEL_NODE2_VALUE_NS, 0);
        } else {
            EXPECT_STREQ(n->value_ns, c.value_ns);
            EXPECT_NE(n->node_flags2 & ZEL_NODE2_VALUE_NS, 0);
        }
    }
}

// The schema as the reader asks it, counting the values it types.
class CountingSchema : public zel::SchemaView {
  public:
    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        return model().schema().child(parent, ns, tag);
    }
    bool types_values() const override { return true; }
    bool takes(const Node &leaf, Encoding encoding, std::string_view text, Typed &value,
               std::string &why) const override {
        typed++;
        return model().schema().takes(leaf, encoding, text, value, why);
    }
    bool has_module(std::string_view name) const override { return model().schema().has_module(name); }
    std::string module_namespace(std::string_view name) const override {
        return model().schema().module_namespace(name);
    }
    bool closes_modules() const override { return true; }
    mutable int typed = 0;
};

// Each distinct value of a leaf, as written, is typed once, keys too: the
// canonical form is kept with it.
TEST(Rfc7951Request, EachDistinctValueIsTypedOnce) {
    std::string routes;
    for (int i = 0; i < 100; i++)
        routes += std::string(i == 0 ? "" : ", ") + R"({"prefix": "10.0.0.0/)" + std::to_string(i % 4 + 8) +
                  R"(", "attributes": {"med": 10, "local-pref": )" + std::to_string(i % 2) + "}}";
    const CountingSchema schema;
    EXPECT_EQ(refusal(afi_safi(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [)" + routes + "]}}}"), schema), "");
    EXPECT_EQ(schema.typed, 1 + 4 + 1 + 2); // the AFI-SAFI key, prefixes, med, local-pref
    const CountingSchema again;
    EXPECT_EQ(
        refusal(route(R"("attributes": {"community": [65536, "65536:1"], "med": 65536}, "best-path": true)"), again),
        "");
    EXPECT_EQ(again.typed, 1 + 1 + 2 + 1 + 1) << "one text of two leaves is typed for each";

    // Only the first few thousand distinct values are kept: a value seen
    // after them is typed again each time, never taken on trust.
    const auto prefix = [](int i) { return "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".0/24"; };
    std::string many;
    for (int i = 0; i < 5000; i++)
        many += R"({"prefix": ")" + prefix(i) + R"("}, )";
    many += R"({"prefix": ")" + prefix(0) + R"("}, {"prefix": ")" + prefix(4500) + R"("})";
    const CountingSchema bounded;
    EXPECT_EQ(refusal(afi_safi(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [)" + many + "]}}}"), bounded), "");
    EXPECT_EQ(bounded.typed, 1 + 5000 + 1);
}

} // namespace

namespace {

// A record's JSON pointer as the document wrote it: an instance of several
// by its place in their array; a lone one by its place where written in an
// array, whatever the model has it as; a name with the module it was
// written with.
TEST(Rfc7951Request, PointsToARecordAsTheDocumentWroteIt) {
    const std::string json = afi_safi(R"("openconfig-rib-bgp:ipv4-unicast": {"loc-rib": {"routes": {"route": {
        "prefix": "10.0.0.0/8", "attributes": {"community": [65536, "65535:1"], "as-path": [null]},
        "ext-attributes": {"cluster-list": ["192.0.2.1"], "unknown-attribute": [{"attr-type": 1}, {"attr-type": 2}]},
        "openconfig-rib-bgp-ext:reject-reason": "openconfig-rib-bgp-types:MED_HIGHER", "x": [{"y": [7]}]}}}})");
    zel::JsonTree tree(json, Mode::request, &model().schema());
    const zel_map_node &afi_safi = tree.top()[0].children[0].children[0];
    const zel_map_node &route = afi_safi.children[1].children[0].children[0].children[0];
    const zel_map_node &attributes = route.children[1], &ext = route.children[2];
    const std::string r = std::string(kAfiSafi) + "/0/openconfig-rib-bgp:ipv4-unicast/loc-rib/routes/route";
    const std::pair<const zel_map_node *, std::string> expected[] = {
        {&tree.top()[0], "/openconfig-rib-bgp:bgp-rib"},
        {&afi_safi, std::string(kAfiSafi) + "/0"},
        {&afi_safi.children[1], std::string(kAfiSafi) + "/0/openconfig-rib-bgp:ipv4-unicast"},
        {&route, r},
        {&attributes.children[1], r + "/attributes/community/1"},
        {&attributes.children[2], r + "/attributes/as-path"},
        {&ext.children[0], r + "/ext-attributes/cluster-list/0"},
        {&ext.children[2], r + "/ext-attributes/unknown-attribute/1"},
        {&route.children[3], r + "/openconfig-rib-bgp-ext:reject-reason"},
        {&route.children[4], r + "/x/0"},
        {&route.children[4].children[0], r + "/x/0/y/0"},
    };
    for (const auto &[record, pointer] : expected) {
        SCOPED_TRACE(pointer);
        EXPECT_EQ(tree.pointer_of(*record, &model().schema()), pointer);
    }
    const zel_map_node elsewhere{};
    EXPECT_EQ(tree.pointer_of(elsewhere, &model().schema()), std::nullopt);
}

} // namespace
