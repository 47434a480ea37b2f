// Printing output trees through the published model: key leaves taken from
// anywhere in their entry, identities by their value namespace, and the
// trees the model refuses, named by path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rfc7951.h"
#include "ymap_oc_bgp.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct Add {
    const char *path;
    const char *value = nullptr;
    uint32_t multi = 0;
    const char *value_ns = nullptr; // set on the record the add hands back
    const char *ns = YMAP_OC_RIB_BGP_NS;
};

constexpr const char *kAfi = "/bgp-rib/afi-safis/afi-safi";
constexpr const char *kName = "/bgp-rib/afi-safis/afi-safi/afi-safi-name";

const zel::OcModel &model() {
    static const zel::OcModel m;
    return m;
}

std::string print(const std::vector<Add> &adds, zel::OcModel::Format format = zel::OcModel::Format::json) {
    zel::Host host;
    for (const Add &a : adds) {
        zel_map_node *rec = nullptr;
        EXPECT_EQ(zel_map_datatree_add_path_flagged(host.ctx(), host.out(), a.path, a.ns, a.value, nullptr, &rec,
                                                    a.multi, 0),
                  0u)
            << a.path;
        if (a.value_ns != nullptr && rec != nullptr) {
            rec->value_ns = a.value_ns;
            rec->node_flags2 |= ZEL_NODE2_VALUE_NS;
        }
    }
    return model().print(host.out_root(), format);
}

std::string error_of(const std::vector<Add> &adds) {
    try {
        print(adds);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "printed without error";
}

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

TEST(Rfc7951Print, XmlCarriesTheIdentityNamespace) {
    EXPECT_THAT(print(kNeighborKeyLast, zel::OcModel::Format::xml),
                HasSubstr("<afi-safi-name xmlns:oc-bgp-types=\"http://openconfig.net/yang/bgp-types\">"
                          "oc-bgp-types:IPV4_UNICAST</afi-safi-name>"));
}

struct ErrorCase {
    const char *name;
    std::vector<Add> adds;
    const char *message; // the error starts with it
};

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
     "the output tree is not valid: When condition \"../afi-safi-name = 'oc-bgpt:IPV4_UNICAST'\" not satisfied."},
    {"KeyTwice",
     {{kAfi, nullptr, 1}, {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS}, {kAfi, nullptr, 1},
      {kName, "IPV4_UNICAST", 0, YMAP_OC_RIB_BGP_TYPES_NS}},
     "the output tree is not valid: Duplicate instance of \"afi-safi\"."},
};

class PrintError : public testing::TestWithParam<ErrorCase> {};

TEST_P(PrintError, NamesThePath) { EXPECT_THAT(error_of(GetParam().adds), StartsWith(GetParam().message)); }

INSTANTIATE_TEST_SUITE_P(Rfc7951, PrintError, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Rfc7951Print, ModelDirectoryWithoutTheModelIsNamed) {
    try {
        zel::OcModel m("/nonexistent/yang");
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/yang"));
    }
}

} // namespace
