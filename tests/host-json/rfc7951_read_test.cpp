// Reading RFC 7951 documents into input trees: namespaces, identities, list
// and leaf-list arrays, edit operations, and the documents refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "rfc7951.h"

namespace {

using testing::ElementsAreArray;

// Short names for the namespaces the cases use.
std::string ns_name(const char *ns) {
    // A std::string cannot be built from a null pointer, so a missing namespace becomes the word
    // "null", which a comparison can then show as a difference.
    if (ns == nullptr)
        return "null";
    const std::string s = ns;
    // The three long namespaces shrink to short names and anything else passes through whole,
    // which is why the expected lines spell out urn:ocbgp:module:m. A case that brings in another
    // long namespace needs no change here, just a longer expected line.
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
    // This std::string constructor takes a count and a character, so depth 2 gives four blanks.
    // The expected lines carry these blanks and thereby pin each node's level, not just its order.
    std::string line(2 * depth, ' ');
    line += std::string(n.tag) + " ns=" + ns_name(n.ns);
    // The flag decides whether a value is printed, and the pointer is looked at just to catch
    // disagreement. A pointer set without its flag prints a marker that no expected line holds, so
    // the case fails instead of hiding the mismatch. An empty leaf prints neither, while an empty
    // string prints " =" with nothing after it.
    if (n.node_flags & ZEL_NODE_HAS_VALUE)
        line += std::string(" =") + n.value;
    else if (n.value != nullptr)
        line += " VALUE-WITHOUT-FLAG";
    // The same agreement is demanded of the value's namespace, which is there when an identity
    // prefix was taken off the value. With the flag set and a null pointer, ns_name prints
    // vns=null.
    if (n.node_flags2 & ZEL_NODE2_VALUE_NS)
        line += " vns=" + ns_name(n.value_ns);
    else if (n.value_ns != nullptr)
        line += " VNS-WITHOUT-FLAG";
    // The operation appears as its number. By the tables below, replace is 1, create 2, merge 3,
    // delete 4 and remove 5; a node without the annotation prints no op at all, so absence is told
    // apart from any number.
    if (n.node_flags & ZEL_NODE_HAS_OPERATION)
        line += " op=" + std::to_string(n.operation);
    // The flag and the count are printed together because they say different things: an object
    // without members has the flag and prints {0}, while a leaf prints no braces. The count takes
    // in each list entry and leaf-list member separately.
    if (n.node_flags & ZEL_NODE_HAS_CHILDREN)
        line += " {" + std::to_string(n.child_count) + "}";
    // The node's own line goes in before the recursion, which makes the order pre-order. The loop
    // below follows child_count and not the flag, so children counted on a node without the flag
    // would still turn up as extra lines.
    out.push_back(line);
    for (uint32_t i = 0; i < n.child_count; i++)
        dump(n.children[i], depth + 1, out);
}

using Mode = zel::JsonTree::Mode;

// Reads one document without a schema and flattens every top-level node into a single list of
// lines. An error from the reader passes through to the caller.
std::vector<std::string> read(const std::string &json, Mode mode) {
    // The tree lives only for this call. That is enough, because dump copies tags and values into
    // strings, so the returned lines hold no pointers into it.
    zel::JsonTree tree(json, mode);
    std::vector<std::string> out;
    for (const zel_map_node &n : tree.top())
        dump(n, 0, out);
    return out;
}

// One document and the lines dump must give for it. The mode stands last with a default, so an
// entry for a data tree can leave it out.
struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *json;
    std::vector<std::string> nodes;
    Mode mode = Mode::data_tree;
};

// Each expected count can be worked out from its document. In the operations case t has {8}: one
// leaf, two entries of e, three members of ll, c and empty; the "@" members add nothing. In the
// first case c switches to oc and d below it inherits that, yet e, which follows c, is native
// again, because a name without a prefix takes its parent's namespace and not that of the member
// before it.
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
    // Next to what a YANG string cannot hold: tab, LF, CR, DEL and C1
    // controls, U+FDCF, U+FDF0, U+FFFD, the last but two of a plane; names
    // of every character an identifier may have.
    {"CharactersAYangStringHolds",
     R"({"m:t": {"a": "\t\n\r\u007f\u0080\u009f \ufdcf\ufdf0\ufffd\ud83f\udffd\udbff\udffd",
                 "_A.b-9": 1, "x-y.z:Q_1": 2}})",
     {"t ns=urn:ocbgp:module:m {3}",
      "  a ns=urn:ocbgp:module:m =\t\n\r\x7f\u0080\u009f \ufdcf\ufdf0\ufffd\U0001fffd\U0010fffd",
      "  _A.b-9 ns=urn:ocbgp:module:m =1", "  Q_1 ns=urn:ocbgp:module:x-y.z =2"}},
    // A member is its namespace and name: one of another module's is another
    // member, and an annotation names its member either way.
    {"MembersAndAnnotationsByNamespaceAndName",
     R"({"m:t": {"a": 1, "o:a": 2, "@m:a": {"ietf-netconf:operation": "delete"},
                 "l": [{"k": 1, "o:k": 2}], "@o:a": {"ietf-netconf:operation": "remove"}}})",
     {"t ns=urn:ocbgp:module:m {3}", "  a ns=urn:ocbgp:module:m =1 op=4", "  a ns=urn:ocbgp:module:o =2 op=5",
      "  l ns=urn:ocbgp:module:m {2}", "    k ns=urn:ocbgp:module:m =1", "    k ns=urn:ocbgp:module:o =2"}},
};

// The fixture holds no state; it exists to tie the parameter type to the tests and to the
// instantiation below.
class Read : public testing::TestWithParam<ReadCase> {};

// ElementsAreArray compares length and order as well as text, so a lost, extra or moved node fails
// the case just as a wrong value does.
TEST_P(Read, Nodes) { EXPECT_THAT(read(GetParam().json, GetParam().mode), ElementsAreArray(GetParam().nodes)); }

// What a data tree refuses only: in a request, a bare null is a leaf without
// value, wherever a leaf stands.
TEST(Rfc7951Read, BareNullIsAnErrorOnlyInADataTree) {
    // The null stands once at the top level and once inside an object, so the request half covers
    // both places.
    const std::string json = R"({"m:t": null, "m:u": {"a": null}})";
    EXPECT_THROW(zel::JsonTree(json, Mode::data_tree), zel::JsonError);
    // Neither leaf prints " =", which shows that a selected leaf has no value flag, as opposed to
    // having an empty value.
    EXPECT_THAT(read(json, Mode::request), ElementsAreArray({"t ns=urn:ocbgp:module:m",
                                                             "u ns=urn:ocbgp:module:m {1}",
                                                             "  a ns=urn:ocbgp:module:m"}));
}

// A TEST_P body runs only for the parameters given here. The lambda names each run after its case,
// as in Rfc7951/Read.Nodes/UnknownModuleIsForeign, so a failure or a filter points at a table
// entry and not at an index.
INSTANTIATE_TEST_SUITE_P(Rfc7951, Read, testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Rfc7951Read, ChildrenOfOneNodeShareOneArray) {
    zel::JsonTree tree(R"({"m:t": {"a": 1, "l": [{"x": 1}, {"x": 2}], "b": {"y": 3}}})");
    // A reference into the tree's own storage, good for as long as tree lives.
    const zel_map_node &t = tree.top()[0];
    // The two entries of l sit directly among t's children: a at 0, l at 1 and 2, b at 3. This is
    // an ASSERT because the lines below index up to 3 and must not run on a shorter array.
    ASSERT_EQ(t.child_count, 4u);
    EXPECT_STREQ(t.children[3].tag, "b");
    EXPECT_STREQ(t.children[3].children[0].tag, "y");
    // EXPECT_EQ on two char pointers compares addresses, not text, so this holds only if both
    // entries of l point at the same copy. EXPECT_STREQ above compares the characters.
    EXPECT_EQ(t.children[1].tag, t.children[2].tag); // one copy of a repeated tag
    // Again a comparison of addresses: the namespace string is shared across levels too, here
    // between l and the y inside b.
    EXPECT_EQ(t.children[1].ns, t.children[3].children[0].ns);
    zel::JsonTree empty(R"({"m:t": {}})");
    // An object without members has no child array at all, so code walking a tree must go by
    // child_count and not by the pointer.
    EXPECT_EQ(empty.top()[0].children, nullptr);
}

// A document that must be refused and the exact text of the refusal. The same type serves the
// tables with and without a schema.
struct ErrorCase {
    const char *name;
    const char *json;
    // The whole of what() is compared. Where a node is to blame, the message opens with its JSON
    // pointer, then a colon and a blank; syntax errors and a document that is no object have no
    // pointer in front.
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
    // "/" and "~" are in no member name, but a pointer still escapes them.
    {"PointerEscapes", R"({"m:t": {"a/b~": 1}})", "/m:t/a~1b~0: malformed member name \"a/b~\""},
    {"NameWithoutLocalPart", R"({"m:t": {"x:": 1}})", "/m:t/x:: malformed member name \"x:\""},
    {"NameWithoutModule", R"({"m:t": {":x": 1}})", "/m:t/:x: malformed member name \":x\""},
    {"NameWithTwoColons", R"({"m:t": {"a:b:c": 1}})", "/m:t/a:b:c: malformed member name \"a:b:c\""},
    // A module name and a node name are YANG identifiers.
    {"NameWithAPredicate", R"({"m:t": {"route[1]": 1}})", "/m:t/route[1]: malformed member name \"route[1]\""},
    {"NameWithABlank", R"({"m:t": {"as path": 1}})", "/m:t/as path: malformed member name \"as path\""},
    {"NameStartingWithADigit", R"({"m:t": {"1a": 1}})", "/m:t/1a: malformed member name \"1a\""},
    {"NameStartingWithAHyphen", R"({"m:t": {"-a": 1}})", "/m:t/-a: malformed member name \"-a\""},
    {"ModuleStartingWithADot", R"({"m:t": {".m:a": 1}})", "/m:t/.m:a: malformed member name \".m:a\""},
    {"NameNotAscii", R"({"m:t": {"r\u00e9sum\u00e9": 1}})",
     "/m:t/r\u00e9sum\u00e9: malformed member name \"r\u00e9sum\u00e9\""},
    {"TopMemberWithASlash", R"({"m:t/u": {}})", "/m:t~1u: malformed member name \"m:t/u\""},
    {"AnnotationNameMalformed", R"({"m:t": {"@": {"ietf-netconf:operation/x": "delete"}}})",
     "/m:t/@/ietf-netconf:operation~1x: malformed member name \"ietf-netconf:operation/x\""},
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
    // Nor any other character a YANG string cannot hold: the C0 controls
    // but tab, LF and CR, and the noncharacters of every plane.
    {"ControlInAValue", R"({"m:t": {"as-path": "64501\u0001"}})",
     "/m:t/as-path: a string holds U+0001, which no YANG value or name can"},
    {"EscapeInAValue", R"({"m:t": {"as-path": "\u001b[31m"}})",
     "/m:t/as-path: a string holds U+001B, which no YANG value or name can"},
    {"UnitSeparatorInAValue", R"({"m:t": {"l": ["a", "\u001f"]}})",
     "/m:t/l/1: a string holds U+001F, which no YANG value or name can"},
    {"ControlInAMemberName", R"({"m:t": {"a\u0007": 1}})",
     "/m:t: a member name holds U+0007, which no YANG value or name can"},
    {"NoncharacterFFFE", R"({"m:t": {"a": "x\ufffe"}})",
     "/m:t/a: a string holds U+FFFE, which no YANG value or name can"},
    {"NoncharacterFFFF", R"({"m:t": {"a": "\uffff"}})",
     "/m:t/a: a string holds U+FFFF, which no YANG value or name can"},
    {"NoncharacterFDD0", R"({"m:t": {"a": "\ufdd0"}})",
     "/m:t/a: a string holds U+FDD0, which no YANG value or name can"},
    {"NoncharacterFDEF", R"({"m:t": {"a": "\ufdef"}})",
     "/m:t/a: a string holds U+FDEF, which no YANG value or name can"},
    {"NoncharacterOfPlane1", R"({"m:t": {"a": "\ud83f\udffe"}})",
     "/m:t/a: a string holds U+1FFFE, which no YANG value or name can"},
    {"NoncharacterOfPlane16", R"({"m:t": {"a": "\udbff\udfff"}})",
     "/m:t/a: a string holds U+10FFFF, which no YANG value or name can"},
    {"NoncharacterWrittenAsUtf8", "{\"m:t\": {\"a\": \"\xef\xbf\xbe\"}}",
     "/m:t/a: a string holds U+FFFE, which no YANG value or name can"},
    {"NoncharacterInAMemberName", R"({"m:t": {"\uffffa": 1}})",
     "/m:t: a member name holds U+FFFF, which no YANG value or name can"},
    {"ControlInAnAnnotation", R"({"m:t": {"@": {"ietf-netconf:operation": "delete\r\u0002"}}})",
     "/m:t/@/ietf-netconf:operation: a string holds U+0002, which no YANG value or name can"},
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
    // One member, written plainly and qualified by its parent's module.
    {"MemberTwiceQualifiedAfter", R"({"m:t": {"med": 5, "m:med": 6}})", "/m:t/m:med: member given twice"},
    {"MemberTwiceQualifiedBefore", R"({"m:t": {"c": {"m:x": {}, "x": {}}}})", "/m:t/c/x: member given twice"},
    {"MemberTwiceBelowAnotherModule", R"({"m:t": {"o:c": {"x": 1, "o:x": 2}}})", "/m:t/o:c/o:x: member given twice"},
    {"KeyTwiceQualified", R"({"m:t": {"l": [{"k": 1}, {"m:k": 1, "v": 2, "k": 1}]}})",
     "/m:t/l/1/k: member given twice"},
    {"TopMemberTwice", R"({"m:t": {}, "m:t": {}})", "/m:t: member given twice"},
    {"AnnotationTwiceQualified", R"({"m:t": {"a": 1, "@a": {}, "@m:a": {}}})", "/m:t/@m:a: member given twice"},
    {"AnnotationOfAnotherModulesMember", R"({"m:t": {"a": 1, "@o:a": {}}})", "/m:t/@o:a: annotates no member \"o:a\""},
};

// A fixture of its own, so that its test body is run with the error table and not with the read
// cases.
class ReadError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, Message) {
    try {
        zel::JsonTree tree(GetParam().json, GetParam().mode);
        // Reached only when the constructor returns. An exception of another type is not caught
        // here, and GoogleTest reports it as a failure of the case.
        ADD_FAILURE() << "read without error";
    } catch (const zel::JsonError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
        // The expected pointer is cut from the front of the expected message by the length of the
        // reported one. For "/m:t/a/1: null stands..." a pointer of 8 characters must equal
        // "/m:t/a/1", so the table needs no separate column for it.
        const std::string pointer = std::string(GetParam().message).substr(0, e.pointer().size());
        // The conditional yields a std::string on both branches; an error that carries no pointer
        // is compared with the empty string.
        EXPECT_EQ(e.pointer(), e.pointer().empty() ? "" : pointer);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, ReadError, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The deepest nodes of both models are 16 levels down: 64 is read, deeper
// is refused as soon as it is reached, however deep the document goes on.
TEST(Rfc7951Read, NestingDeeperThanTheLimitIsRefusedWhileReading) {
    // The limit itself, one level past it, and a document far past it. The last two must give the
    // same pointer, which shows that reading stops at the first level too deep and does not go on
    // to the end.
    struct Case {
        // Counts objects and arrays together, with the innermost {} included. Depth 3 is {"m:l":
        // [{}]}.
        std::size_t depth;
        bool refused;
    } cases[] = {{zel::JsonTree::kMaxDepth, false}, {zel::JsonTree::kMaxDepth + 1, true}, {100000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        std::string open, close;
        // Odd levels open an object with one member and even levels an array. The loop stops one
        // short of depth because the {} put in the middle is the last level.
        for (std::size_t level = 1; level < c.depth; level++)
            open += level % 2 == 1 ? R"({"m:l": )" : "[";
        // Closes from the inside out, so the brackets match. The counter is unsigned, and the test
        // level >= 1 ends the loop at 0 before it could wrap around.
        for (std::size_t level = c.depth - 1; level >= 1; level--)
            close += level % 2 == 1 ? "}" : "]";
        const std::string json = open + "{}" + close;
        if (!c.refused) {
            // The braces matter: written with parentheses, the statement would declare a new
            // variable named json instead of reading the document.
            EXPECT_NO_THROW(zel::JsonTree{json});
            continue;
        }
        try {
            zel::JsonTree tree(json);
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            std::string pointer;
            // The container that is refused is the one at level 65, and 64 steps lead to it: /m:l
            // out of each object and /0 out of each array, 32 of either.
            for (std::size_t level = 1; level <= zel::JsonTree::kMaxDepth; level++)
                pointer += level % 2 == 1 ? "/m:l" : "/0";
            EXPECT_EQ(e.pointer(), pointer);
            // Only the end of the message is matched here, since the pointer has just been
            // compared on its own.
            EXPECT_THAT(e.what(), testing::EndsWith(": nested deeper than 64 objects and arrays, deeper than any "
                                                    "node of the models"));
        }
    }
}

// m:t holding a container c, a list l, a leaf f, a leaf-list ll, and a leaf
// id and leaf-list ids whose values may be identities.
class TinySchema : public zel::SchemaView {
  public:
    // Looks a node up by its parent's handle, its namespace and its name. The handle given out is
    // the address of the table row, and rows name their parent by that same address, so the result
    // of one call can be the parent of the next: (nullptr, "t") gives row 0, and (row 0, "c")
    // gives row 1. A null parent means the top level.
    std::optional<Node> child(const void *parent, const char *ns, const char *tag) const override {
        // A member of another module is unknown even when its tag matches, so o:c is not taken for
        // the container c.
        if (std::string_view(ns) != "urn:ocbgp:module:m")
            return std::nullopt;
        for (const Tiny &t : kNodes)
            if (t.parent == parent && std::string_view(t.tag) == tag)
                return Node{&t, t.kind, t.inner, t.identity};
        // An empty result says that the schema does not have the node, which is not an error in
        // itself: the reader then leaves the member unchecked.
        return std::nullopt;
    }

  private:
    // One row of the model: where it hangs, its name and what it may hold.
    struct Tiny {
        const void *parent;
        // The kind is also the word that ends the messages, as in "a value where the model has a
        // container", so changing it here changes the expected text below.
        const char *tag, *kind;
        // True for the container and list rows, false for leaves and leaf-lists.
        bool inner;
        // Defaults to false, so that only the rows of id and ids need to spell it out.
        bool identity = false;
    };
    // Only declared here and defined after the class, where the rows can take the address of row
    // 0. The size stands in both places and must be changed in both.
    static const Tiny kNodes[7];
};

// Row 0 must stay t, since the other rows name it as their parent by position. No row hangs below
// c or l, so whatever a document puts inside them is unknown to this schema.
const TinySchema::Tiny TinySchema::kNodes[7] = {
    {nullptr, "t", "container", true},          {&kNodes[0], "c", "container", true},
    {&kNodes[0], "l", "list", true},            {&kNodes[0], "f", "leaf", false},
    {&kNodes[0], "ll", "leaf-list", false},     {&kNodes[0], "id", "leaf", false, true},
    {&kNodes[0], "ids", "leaf-list", false, true},
};

// The pointer tells what was judged. A list is checked entry by entry, so [1, 2] fails at
// /m:t/l/0; a container or leaf written as an array fails as a whole at /m:t/c or /m:t/f, without
// an index. [null] counts as a value and not as an array, so a container given one gets the
// message about a value.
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
    // A container or leaf is one instance: an array, of one or more, is no
    // way to write it ([null] is an empty leaf).
    {"ContainerGivenAnArrayOfOne", R"({"m:t": {"c": [{}]}})", "/m:t/c: an array where the model has a container"},
    {"ContainerGivenAnArrayOfTwo", R"({"m:t": {"c": [{"x": 1}, {"y": 2}]}})",
     "/m:t/c: an array where the model has a container"},
    {"TopGivenAnArray", R"({"m:t": [{}]})", "/m:t: an array where the model has a container"},
    {"LeafGivenAnArrayOfOne", R"({"m:t": {"f": [1]}})", "/m:t/f: an array where the model has a leaf"},
    {"LeafGivenAnArrayOfTwo", R"({"m:t": {"f": ["a", "b"]}})", "/m:t/f: an array where the model has a leaf"},
    {"RequestLeafGivenAnArray", R"({"m:t": {"f": [1]}})", "/m:t/f: an array where the model has a leaf",
     Mode::request},
};

// Separate from ReadError because its cases are refused only when a schema is passed along.
class ReadAgainstASchema : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReadAgainstASchema, RefusesTheShapesItDoesNotHave) {
    // Declared ahead of the tree, so the schema outlives the tree that is handed its address.
    const TinySchema schema;
    try {
        zel::JsonTree tree(GetParam().json, GetParam().mode, &schema);
        ADD_FAILURE() << "read without error";
    } catch (const zel::JsonError &e) {
        // Comparing the whole message covers the pointer too, as it stands at the front.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, ReadAgainstASchema, testing::ValuesIn(kShapeErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// What the schema does not have is not checked, nor anything below it:
// members of other modules, unknown members, annotations.
TEST(Rfc7951Read, ASchemaChecksOnlyWhatItHas) {
    const TinySchema schema;
    // In these documents a shape that would be refused for a known node sits on one the schema
    // lacks: "o:c" shares its tag with c but not its namespace, and the inner "c" of {"c": {"c":
    // "x"}} is looked up below c, where there are no rows. The first two also show that known
    // nodes in their proper shape, and a list written as a single object, are read.
    for (const char *json : {
             R"({"m:t": {"c": {}, "l": [{}, {"f": 1}], "f": 1, "ll": ["a", "b"]}})",
             R"({"m:t": {"l": {}, "ll": "a", "f": [null]}})", // one instance of a list, as read
             R"({"m:t": {"u": [{}, {}], "o:c": [{}]}})",
             R"({"m:t": {"f": [null], "@f": {"ietf-netconf:operation": "delete"}}})",
             R"({"m:t": {"unknown": "x", "u": {"c": "x", "f": {}}}})",
             R"({"m:t": {"o:c": "x", "o:f": {"c": 1}}, "o:t": 1})",
             R"({"m:t": {"c": {"c": "x", "f": {}}}})",
         }) {
        // Every document goes through the same statement, so the trace is what tells which one
        // failed.
        SCOPED_TRACE(json);
        EXPECT_NO_THROW(zel::JsonTree(json, Mode::data_tree, &schema));
    }
}

// Against a schema, a string is an identity only where the schema's leaf
// may hold one; elsewhere it keeps all of its text.
TEST(Rfc7951Read, IdentitiesWhereTheSchemaHasThemOnly) {
    const TinySchema schema;
    // Each kind of place is tried with a prefix that is a known module. Only id and ids lose it
    // and gain a vns; f and ll are in the schema but hold no identities, and u and c/f are not in
    // the schema. "example-ext:Y" keeps its text even in ids, because its module is not a known
    // one. Without a schema, the identity case in kReadCases shows the prefix being taken off in a
    // plain leaf-list.
    zel::JsonTree tree(R"({"m:t": {"f": "openconfig-rib-bgp:64501", "id": "openconfig-bgp-types:IPV4_UNICAST",
                                   "ids": ["openconfig-rib-bgp:X", "example-ext:Y"], "ll": ["openconfig-rib-bgp:1"],
                                   "u": "openconfig-rib-bgp:2", "c": {"f": "openconfig-rib-bgp:3"}}})",
                       Mode::data_tree, &schema);
    std::vector<std::string> nodes;
    dump(tree.top()[0], 0, nodes);
    // The {7} is made up of f, id, two members of ids, one of ll, u and c.
    EXPECT_THAT(nodes, ElementsAreArray({"t ns=urn:ocbgp:module:m {7}",
                                         "  f ns=urn:ocbgp:module:m =openconfig-rib-bgp:64501",
                                         "  id ns=urn:ocbgp:module:m =IPV4_UNICAST vns=oc-types",
                                         "  ids ns=urn:ocbgp:module:m =X vns=oc",
                                         "  ids ns=urn:ocbgp:module:m =example-ext:Y",
                                         "  ll ns=urn:ocbgp:module:m =openconfig-rib-bgp:1",
                                         "  u ns=urn:ocbgp:module:m =openconfig-rib-bgp:2",
                                         "  c ns=urn:ocbgp:module:m {1}",
                                         "    f ns=urn:ocbgp:module:m =openconfig-rib-bgp:3"}));
}

// Members in their parent's namespace below a node the schema has, that it
// does not have: noted by pointer, the first kMaxNoted of them, and counted.
TEST(Rfc7951Read, MembersTheSchemaLacksAreNoted) {
    const TinySchema schema;
    // The first document gives 4. g, m:h, c/y and l/1/z are in their parent's namespace below a
    // known node. o:x is of another module, deeper lies below a node that is itself unknown, and y
    // counts once although its array has two values. The pointers keep the document's order and
    // spelling.
    const struct {
        const char *json;
        // Exact pointers in order, so a member noted twice or out of turn fails as well.
        std::vector<std::string> noted;
        std::size_t count;
    } cases[] = {
        {R"({"m:t": {"f": 1, "g": 2, "m:h": {"deeper": 1}, "o:x": 3, "c": {"y": [1, 2]}, "l": [{}, {"z": 1}]}})",
         {"/m:t/g", "/m:t/m:h", "/m:t/c/y", "/m:t/l/1/z"}, 4},
        {R"({"m:t": {"@f": {"ietf-netconf:operation": "delete"}, "f": 1}, "o:t": {"q": 1}})", {}, 0},
        {R"({"m:u": {"v": 1}})", {}, 0}, // a top-level member the schema lacks is the caller's to refuse
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        zel::JsonTree tree(c.json, Mode::data_tree, &schema);
        EXPECT_THAT(tree.unknown_members(), ElementsAreArray(c.noted));
        EXPECT_EQ(tree.unknown_member_count(), c.count);
    }
    std::string many = R"({"m:t": {)";
    // Adds members x0 to x99, with the comma left out before the first one. None of them is in the
    // schema, and together they go well past what is noted.
    for (int i = 0; i < 100; i++)
        many += (i == 0 ? "" : ", ") + std::string("\"x") + std::to_string(i) + "\": 1";
    zel::JsonTree tree(many + "}}", Mode::data_tree, &schema);
    EXPECT_EQ(tree.unknown_members().size(), zel::JsonTree::kMaxNoted);
    // The earliest pointers are kept and later ones dropped: x15 as the last of those noted means
    // that x0 to x15 were, sixteen in all.
    EXPECT_EQ(tree.unknown_members().back(), "/m:t/x15");
    // The count runs on after the notes stop, so a caller can tell that there were more than it is
    // shown.
    EXPECT_EQ(tree.unknown_member_count(), 100u);
}

// However long what a message echoes, the message stays short, cut on a
// character's boundary.
TEST(Rfc7951Read, MessagesEchoTheStartOfLongInput) {
    // The plain letters give the test something to find at the start of the echo. The two-byte
    // characters after them bring the name to 2200 bytes in UTF-8, more than three times what a
    // message may take, and give a cut in that part a chance to fall inside a character.
    std::string name(200, 'n');
    for (int i = 0; i < 1000; i++)
        name += "\u00e9";
    // Four ways for a message to echo input: a malformed member name, an unknown operation, an
    // annotation of a missing member, and a string that breaks off, where the text comes from the
    // JSON parser. The "%s" is just a mark to be replaced.
    const char *cases[] = {"{\"m:t\": {\"a/%s\": 1}}", "{\"m:t\": {\"@\": {\"ietf-netconf:operation\": \"%s\"}}}",
                           "{\"m:t\": {\"@%s\": {}}}", "{\"m:t\": {\"a\": \"%s"};
    for (const char *format : cases) {
        SCOPED_TRACE(format);
        std::string json = format;
        // Puts the name in place of the two characters of the mark. No printf function is
        // involved, so no buffer has to fit its length.
        json.replace(json.find("%s"), 2, name);
        try {
            zel::JsonTree tree(json);
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            const std::string what = e.what();
            // The bound covers pointer, wording and echo together, and some of these messages name
            // the long input in both the pointer and the text.
            EXPECT_LT(what.size(), 700u) << what;
            EXPECT_THAT(what, testing::HasSubstr("nnn"));
            // The ellipsis tells the reader of a message that the echo was cut.
            EXPECT_THAT(what, testing::HasSubstr("\u2026"));
            // By default nlohmann's dump throws on a string that is not valid UTF-8, so it serves
            // here as the check that no character was split.
            EXPECT_NO_THROW(nlohmann::json(what).dump()) << "cut inside a character";
        }
    }
}

// Past a few names an object books them in a set: the same member, however
// written, is found there too.
TEST(Rfc7951Read, MemberTwiceAmongManyMembers) {
    // The first two repeat the leaf x7, with and without its module. The third gives x7 a first
    // annotation, which is allowed, and then a second one under the other spelling, which is the
    // duplicate.
    for (const char *second : {R"("m:x7": 2)", R"("x7": 2)", R"("@m:x7": {}, "@x7": {})"}) {
        SCOPED_TRACE(second);
        std::string json = R"({"m:t": {)";
        // Every member ends in a comma and a blank, so the text under test can follow directly as
        // the last one.
        for (int i = 0; i < 40; i++)
            json += "\"x" + std::to_string(i) + "\": 1, ";
        try {
            zel::JsonTree tree(json + second + "}}");
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            // Only the end is matched, because the pointer in front differs with the spelling of
            // the second member.
            EXPECT_THAT(e.what(), testing::EndsWith(": member given twice"));
        }
    }
}

TEST(Rfc7951Read, UnreadableFileSaysWhy) {
    // One path does not exist. The other is a directory, which on Linux can be opened for reading
    // but not read, so the failure may come at either step and must be reported the same way.
    for (const char *path : {"/nonexistent/tree.json", "/"}) {
        SCOPED_TRACE(path);
        try {
            zel::JsonTree::from_file(path);
            ADD_FAILURE() << "read without error";
        } catch (const zel::JsonError &e) {
            // What follows the prefix is left open.
            EXPECT_THAT(e.what(), testing::StartsWith("unreadable: "));
        }
    }
}

// A stream of the text, as a file the reader reads in blocks.
struct Stream {
    // std::tmpfile opens in binary update mode, so NUL bytes and line feeds come back just as
    // written, and the file is removed when it is closed.
    explicit Stream(const std::string &text) : file(std::tmpfile()) {
        // Written by length and not as a C string, since some of the texts hold NUL bytes that
        // must reach the reader.
        std::fwrite(text.data(), 1, text.size(), file);
        // Takes the stream back to its start. C also demands a repositioning like this between
        // writing to a stream and reading from it.
        std::rewind(file);
    }
    // The file belongs to this object. Code that is handed the pointer must leave it open, as
    // closing it twice is undefined.
    ~Stream() { std::fclose(file); }
    std::FILE *file;
};

// Runs a read and turns its outcome into text, so that reading from a string and from a stream can
// be compared in one line. The message is returned as a copy and outlives the exception;
// exceptions of other types pass through.
std::string message_of(const std::function<void()> &read) {
    try {
        read();
    } catch (const zel::JsonError &e) {
        return e.what();
    }
    // Equals none of the reader's messages expected below, so a read that wrongly succeeds shows
    // up as a difference in text.
    return "read without error";
}

// Where nlohmann's messages would say a byte stands: its line, and its byte
// in that line, both from 1.
std::string position_of(const std::string &text, std::size_t at) {
    // Finds the last line feed before the byte. At 0 there is nothing before it, and at - 1 would
    // wrap around to npos and search the whole text instead.
    const auto line_start = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t column = line_start == std::string::npos ? at + 1 : at - line_start;
    return "line " + std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1) +
           ", column " + std::to_string(column);
}

// Many lines of a leaf-list, so that the text spans several of the blocks a
// stream is read in.
std::string long_document(const std::string &before_end) {
    std::string text = "{\"m:t\": {\"a\": [\n";
    // Each line takes 12 bytes and the digits of its number, which comes to about 329 000 bytes
    // for the 20000 of them.
    for (int i = 0; i < 20000; i++)
        text += "  \"value " + std::to_string(i) + "\",\n";
    // A last value without a comma closes the list, so an empty argument gives a valid document of
    // 20001 values. Any other text lands right after that 0, near the very end.
    return text + "  0" + before_end + "]}}";
}

// JSON text holds no NUL byte: wherever one stands, in a text or a stream,
// it is refused there, also after a whole document, which nlohmann's lexer
// would take it for the end of.
TEST(Rfc7951Read, ANulByteIsRefusedWhereItStands) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "\0"s,
        "{\"m:t\": {}}\0garbage"s,
        "{\"m:t\": {}}\n\n  \0"s,
        "{\"m:t\":\0 {}}"s,
        "{\"m:t\": {\"a\": \"x\0y\"}}"s,
        "{\"m:t\": {\"a\": 12\0}}"s,
        "{\"m:t\": {\"a\": tr\0ue}}"s,
        // after runs of blanks the lexer is not handed, within a block and
        // at the start of one
        std::string(100000, ' ') + "\0"s,
        "{\"m:t\":" + std::string(100000, '\n') + "\0}"s,
        "{\"m:t\": {}}" + std::string(100000, ' ') + "\0"s,
        std::string(65536, '\n') + "\0"s,
        long_document("\0"s),
        long_document("\n\0"s),
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string message =
            "malformed JSON: parse error at " + position_of(text, text.find('\0')) + ": a NUL byte, which no JSON text holds";
        EXPECT_EQ(message_of([&] { zel::JsonTree tree(text); }), message);
        const Stream stream(text);
        EXPECT_EQ(message_of([&] { zel::JsonTree::from_stream(stream.file); }), message);
    }
    EXPECT_EQ(message_of([] { zel::JsonTree::from_file("/dev/zero"); }),
              "malformed JSON: parse error at line 1, column 1: a NUL byte, which no JSON text holds")
        << "an endless input fails at its first byte";
}

// A stream is read in blocks: a document longer than one reads as its text
// does, and its messages say where as the text's do.
TEST(Rfc7951Read, AStreamReadsAsItsText) {
    const std::string text = long_document("");
    const Stream stream(text);
    zel::JsonTree text_tree(text);
    // The caller owns the returned tree. Its content is dumped while the stream is still open, and
    // the tree goes away before the stream does, as it was declared later.
    const std::unique_ptr<zel::JsonTree> stream_tree = zel::JsonTree::from_stream(stream.file);
    std::vector<std::string> from_text, from_stream;
    dump(text_tree.top()[0], 0, from_text);
    dump(stream_tree->top()[0], 0, from_stream);
    // One line for t, 20000 for the numbered values and one for the closing 0. The fixed number
    // rules out two dumps that agree because both are cut short.
    EXPECT_EQ(from_stream.size(), 20002u);
    EXPECT_EQ(from_stream, from_text);
    // After the last value comes a second one that is no JSON literal. The error therefore falls
    // in the last line of a long text, where the stream has to report the same position and the
    // same echoed input as the string does.
    const std::string bad = long_document(", x");
    const Stream bad_stream(bad);
    EXPECT_EQ(message_of([&] { zel::JsonTree::from_stream(bad_stream.file); }),
              message_of([&] { zel::JsonTree tree(bad); }));
}

// ---- long runs of blanks ------------------------------------------------
//
// In a case, each '|' stands for a run of blanks longer than the reader
// hands nlohmann's lexer, and, unless the case says how long, than a block
// of a stream.

std::string repeated(std::string_view s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; i++)
        out += s;
    return out;
}

std::string with_runs(std::string_view text, const std::string &run) {
    std::string out;
    for (const char c : text)
        out += c == '|' ? run : std::string(1, c);
    return out;
}

struct BlankRun {
    const char *name;
    std::string blanks;
};

const BlankRun kRuns[] = {
    {"spaces", std::string(100000, ' ')},
    {"newlines", std::string(100000, '\n')},
    {"tabs", std::string(100000, '\t')},
    {"mixed", repeated(" \t\r\n", 25000)},
    {"crlf", repeated("\r\n", 50000)},
};

std::vector<std::string> nodes_of(zel::JsonTree &tree) {
    std::vector<std::string> out;
    for (const zel_map_node &n : tree.top())
        dump(n, 0, out);
    return out;
}

// The nodes of text, read whole and read as a stream, which must agree.
std::vector<std::string> read_both_ways(const std::string &text, Mode mode = Mode::data_tree) {
    zel::JsonTree whole(text, mode);
    const Stream stream(text);
    const std::unique_ptr<zel::JsonTree> streamed = zel::JsonTree::from_stream(stream.file, mode);
    EXPECT_EQ(nodes_of(*streamed), nodes_of(whole)) << "as a stream";
    return nodes_of(whole);
}

// The message of text refused, read whole and read as a stream, which must
// agree.
std::string refusal_both_ways(const std::string &text) {
    const Stream stream(text);
    const std::string streamed = message_of([&] { zel::JsonTree::from_stream(stream.file); });
    const std::string whole = message_of([&] { zel::JsonTree tree(text); });
    EXPECT_EQ(streamed, whole) << "as a stream";
    return whole;
}

// Blanks between tokens, however many, are no part of what a document
// holds.
TEST(Rfc7951Read, LongRunsOfBlanksBetweenTokensReadAsWithout) {
    const struct {
        const char *json;
        Mode mode = Mode::data_tree;
    } cases[] = {
        {"|{\"m:t\": {\"a\": 1}}|"},
        {R"({|"m:t"|:|{|"a"|:|[|1|,|true|,|"x"|,|-2.5e3|]|,|"b"|:|[|null|]|,)"
         R"(|"@b"|:|{|"ietf-netconf:operation"|:|"delete"|}|,|"c"|:|{|}|}|})"},
        {R"({"openconfig-rib-bgp:bgp-rib": {|"afi-safis": null,|"x": {"y":|null}|}})", Mode::request},
    };
    for (const auto &[json, mode] : cases) {
        SCOPED_TRACE(json);
        const std::vector<std::string> without = read(with_runs(json, ""), mode);
        ASSERT_FALSE(without.empty());
        for (const BlankRun &run : kRuns) {
            SCOPED_TRACE(run.name);
            EXPECT_EQ(read_both_ways(with_runs(json, run.blanks), mode), without);
        }
    }
}

// A string's blanks are its value, however many, and a member name's are
// its name: escaped quotes and backslashes do not end a string early or
// late.  Spaces only: a string holds no other blank unescaped.
TEST(Rfc7951Read, LongRunsOfSpacesInStringsAreKept) {
    const std::string run(100000, ' ');
    const char *json = R"({"m:t": {"a": "|", "b": "x|y", "c": ["|", "|\"|", "\\|\\", "x\\"|,|"\\\"|"]}})";
    const char *nodes[] = {
        "t ns=urn:ocbgp:module:m {7}",  "  a ns=urn:ocbgp:module:m =|",   "  b ns=urn:ocbgp:module:m =x|y",
        "  c ns=urn:ocbgp:module:m =|", R"(  c ns=urn:ocbgp:module:m =|"|)", R"(  c ns=urn:ocbgp:module:m =\|\)",
        R"(  c ns=urn:ocbgp:module:m =x\)", R"(  c ns=urn:ocbgp:module:m =\"|)",
    };
    std::vector<std::string> expected;
    for (const char *n : nodes)
        expected.push_back(with_runs(n, run));
    EXPECT_THAT(read_both_ways(with_runs(json, run)), ElementsAreArray(expected));
    // Two annotations of names that differ only in the length of their run
    // are two; of one name, one given twice.
    EXPECT_THAT(refusal_both_ways(with_runs(R"({"m:t": {"@x|": {}, "@x| ": {}}})", run)),
                testing::HasSubstr(": annotates no member \"x "));
    EXPECT_THAT(refusal_both_ways(with_runs(R"({"m:t": {"@x|": {}, "@x|": {}}})", run)),
                testing::EndsWith(": member given twice"));
}

// A refusal after a run of blanks says where it is in the text: the line,
// and the bytes of that line read, as nlohmann says it of a text it was
// handed whole (the end of the text read as one more byte; a newline read,
// or read after a number and given back, as column 0).
struct PlacedCase {
    const char *name;
    const char *json;
    const char *error;    // nlohmann's, after where
    const char *in_spaces; // where, each '|' a run of spaces
    const char *in_lines;  // where, each '|' a run of newlines
    std::size_t run = 100000;
};

const PlacedCase kPlacedCases[] = {
    {"BlanksAlone", "|", "syntax error while parsing value - unexpected end of input", "line 1, column 100001",
     "line 100001, column 1"},
    {"EndOfInputAfterARun", "|{\"m:t\": ", "syntax error while parsing value - unexpected end of input",
     "line 1, column 100009", "line 100001, column 9"},
    {"ByteAfterARun", "{\"m:t\":|x}", "syntax error while parsing value - invalid literal", "line 1, column 100008",
     "line 100001, column 1"},
    {"RunsBetweenTokens", R"({|"m:t"|:|{"a"|:|[1,|2|,|x]}})", "syntax error while parsing value - invalid literal",
     "line 1, column 800018", "line 800001, column 1"},
    // The run after "tru" is not skipped yet where the lexer stops, at its
    // first blank.
    {"FirstBlankOfARunAfterAnotherRun", "|{\"m:t\": tru|e}", "syntax error while parsing value - invalid literal",
     "line 1, column 100012", "line 100002, column 0"},
    {"NewlineGivenBackAfterANumber", "|{\"m:t\": {}} 1\n",
     "syntax error while parsing value - unexpected number literal; expected end of input", "line 1, column 0",
     "line 100001, column 0"},
    // Blocks of a stream are 65536 bytes.
    {"ErrorAtTheStartOfABlock", "|x", "syntax error while parsing value - invalid literal", "line 1, column 65537",
     "line 65537, column 1", 65536},
    {"RunEndingALiteralAtTheStartOfABlock", "|{\"m:t\": tru|e}", "syntax error while parsing value - invalid literal",
     "line 1, column 65537", "line 65527, column 0", 65525},
    {"NumberEndingABlock", "|{\"m:t\": {}} 1\n",
     "syntax error while parsing value - unexpected number literal; expected end of input", "line 1, column 0",
     "line 65524, column 0", 65523},
    {"EndOfInputAtTheEndOfABlock", "{\"m:t\": |", "syntax error while parsing value - unexpected end of input",
     "line 1, column 131073", "line 131065, column 1", 131064},
};

class PlacedAfterARun : public testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedAfterARun, Message) {
    const PlacedCase &c = GetParam();
    for (const auto &[blank, where] : {std::pair{' ', c.in_spaces}, std::pair{'\n', c.in_lines}}) {
        SCOPED_TRACE(where);
        EXPECT_THAT(refusal_both_ways(with_runs(c.json, std::string(c.run, blank))),
                    testing::StartsWith("malformed JSON: parse error at " + std::string(where) + ": " + c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, PlacedAfterARun, testing::ValuesIn(kPlacedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Short runs add up to what the lexer is handed between two strings or
// numbers; past that each run is handed as its first blank, which still
// parts two tokens: "tru e" is no "true".
TEST(Rfc7951Read, ManyShortRunsOfBlanks) {
    const std::string values = repeated("true,  ", 5000);
    EXPECT_EQ(read_both_ways("{\"m:t\": {\"a\": [" + values + "true]}}"),
              read("{\"m:t\": {\"a\": [" + repeated("true,", 5000) + "true]}}", Mode::data_tree));
    EXPECT_THAT(refusal_both_ways("{\"m:t\": {\"a\": [" + values + "tru  e]}}"),
                testing::StartsWith("malformed JSON: parse error at line 1, column 35019: syntax error while parsing "
                                    "value - invalid literal"));
}

// A document of many blanks, none of them in a long stretch, is handed to
// nlohmann whole: its refusals are nlohmann's, byte for byte.
TEST(Rfc7951Read, BlanksOfAnIndentedDocumentAreAllHanded) {
    for (const char *end : {",\n  \n    tru e", ",\n  \n  1 2\n", "\n  \n  \n\n"}) {
        SCOPED_TRACE(end);
        const std::string text = long_document(end);
        std::string nlohmanns = "read without error";
        try {
            [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error &e) {
            nlohmanns = "malformed JSON: " + std::string(e.what()).substr(std::string(e.what()).find("] ") + 2);
        }
        EXPECT_EQ(refusal_both_ways(text), nlohmanns);
    }
}

} // namespace
