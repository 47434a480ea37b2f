// What handler tests rely on: the exact call lines and answers of each host
// call, plain and scripted, the records handed back, and which Host a call
// reaches when several are alive, in any thread.
#include <netdb.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zel_host.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The recorded call lines show this URI as oc, the next as native and the third as oc-types.
// Another namespace is printed as it stands, and a null one as null.
constexpr const char *kOc = "http://openconfig.net/yang/rib/bgp";
constexpr const char *kNative = "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper";
constexpr const char *kOcTypes = "http://openconfig.net/yang/bgp-types";

// Value-initialised, so apart from the tag a node starts with null pointers and zero flags: no
// operation, no value and no value namespace until a test sets them.
zel_map_node node(const char *tag) {
    zel_map_node n{};
    n.tag = tag;
    return n;
}

// The operation counts only together with ZEL_NODE_HAS_OPERATION, so the two are set as a pair.
// g_create_unflagged shows what happens without the flag.
zel_map_node with_operation(const char *tag, int32_t op) {
    zel_map_node n = node(tag);
    n.operation = op;
    n.node_flags = ZEL_NODE_HAS_OPERATION;
    return n;
}

// ---- one host call: its line and its answer ---------------------------------

struct CallCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // A nullptr entry gives an empty std::function, and calling one throws std::bad_function_call.
    // Both tests that walk the table therefore check it before calling.
    std::function<void(zel::Host &)> arrange; // scripts answers; may be empty
    // Runs twice, once with recording on and once with it off, each time on a fresh Host. Checks
    // inside it must hold in both runs, so one that reads recorded data has to look at h.recording
    // first.
    std::function<uint32_t(zel::Host &)> act; // the call(s); answers the last result
    uint32_t result;
    // The whole of h.calls() in call order, compared for equality: an additional host call in act
    // needs its line here too, unless it is one that leaves no line.
    std::vector<std::string> lines;
};

// Nodes the cases point at; they outlive every Host of the table.
zel_map_node g_route = node("route");
// Carries no operation of its own. The script finds it by address in deleted_nodes, and a node at
// namespace scope is what lets the capture-less arrange and act lambdas name the same one.
zel_map_node g_scripted = node("plain");
zel_map_node g_merge = with_operation("m", ZEL_OP_MERGE);
// ZEL_OP_CREATE is set but the has-operation flag is not, so is_request_add must answer 0 for it.
zel_map_node g_create_unflagged = [] {
    zel_map_node n = node("c");
    n.operation = ZEL_OP_CREATE;
    return n;
}();
zel_map_node g_remove = with_operation("r", ZEL_OP_REMOVE);
zel_map_node g_replace = with_operation("p", ZEL_OP_REPLACE);
zel_map_node g_typed = [] {
    zel_map_node n = node("afi-safi-name");
    n.value_ns = kOcTypes;
    return n;
}();

// Adds below the output root with no source node, so its lines read src=0. The address of a local
// pointer is passed, giving out=1, and the record that comes back is dropped; only the result is
// returned.
uint32_t add_out(zel::Host &h, const char *path, const char *ns, const char *value,
                 uint32_t multi = 0, uint32_t flag = 0) {
    zel_map_node *out = nullptr;
    return zel_map_datatree_add_path_flagged(h.ctx(), h.out(), path, ns, value, nullptr, &out,
                                             multi, flag);
}

const CallCase kCallCases[] = {
    {"AddNamesKnownNamespacesShortly", nullptr,
     [](zel::Host &h) {
         // The five adds cover the three shortened namespaces, a null one and an unknown one. The
         // last also sets an empty value apart from a missing one: "" leaves nothing after value=,
         // while a null pointer prints null.
         add_out(h, "/bgp-rib", kOc, nullptr);
         add_out(h, "/oc-bgp", kNative, nullptr);
         add_out(h, "/a/t", kOcTypes, "IPV4_UNICAST");
         add_out(h, "/a/n", nullptr, "v", 1, 4);
         return add_out(h, "/a/u", "urn:other", "");
     },
     0,
     {"add /bgp-rib ns=oc value=null src=0 out=1 multi=0 flag=0",
      "add /oc-bgp ns=native value=null src=0 out=1 multi=0 flag=0",
      "add /a/t ns=oc-types value=IPV4_UNICAST src=0 out=1 multi=0 flag=0",
      "add /a/n ns=null value=v src=0 out=1 multi=1 flag=4",
      "add /a/u ns=urn:other value= src=0 out=1 multi=0 flag=0"}},
    {"AddBelowAnInputNodeNamesItsParent", nullptr,
     [](zel::Host &h) {
         // With an input node as parent the line starts with @ and the parent's tag, followed by
         // the relative path. g_route is also the source, hence src=1, and the null out pointer
         // gives out=0.
         return zel_map_datatree_add_path_flagged(h.ctx(), &g_route, "prefix", kNative, "10/8",
                                                  &g_route, nullptr, 0, 1);
     },
     0, {"add @route prefix ns=native value=10/8 src=1 out=0 multi=0 flag=1"}},
    {"AddFailsOnlyOnItsScriptedNumber",
     [](zel::Host &h) { h.script.add_results[2] = 0xaaf2a000; },
     [](zel::Host &h) {
         // The keys of add_results count adds from one: with key 2 scripted, the first and third
         // add answer 0 and the second 0xaaf2a000. The failed add still leaves its line.
         EXPECT_EQ(add_out(h, "/x", kOc, nullptr), 0u);
         const uint32_t second = add_out(h, "/x", kOc, nullptr);
         EXPECT_EQ(add_out(h, "/x", kOc, nullptr), 0u);
         return second;
     },
     0xaaf2a000,
     {"add /x ns=oc value=null src=0 out=1 multi=0 flag=0",
      "add /x ns=oc value=null src=0 out=1 multi=0 flag=0",
      "add /x ns=oc value=null src=0 out=1 multi=0 flag=0"}},
    // The observer sees each add after it acted, whatever its parent and
    // result, with the strings it was given (null stays null).
    {"AddObserverSeesEveryAddAndItsResult",
     [](zel::Host &h) { h.script.add_results[2] = 0xaaf2a000; },
     [](zel::Host &h) {
         // The hook below holds these vectors by reference and stays in h.script after this lambda
         // returns, so no add may follow on the same Host. Neither test that runs the table makes
         // one.
         std::vector<zel::AddCall> seen;
         std::vector<std::size_t> tree_sizes;
         h.script.on_add = [&](const zel::AddCall &a) {
             seen.push_back(a);
             tree_sizes.push_back(h.out_paths().size());
         };
         add_out(h, "/r/l", kNative, nullptr, 1, 2);
         add_out(h, "/r/x", nullptr, "v");
         zel_map_datatree_add_path_flagged(h.ctx(), &g_route, "prefix", nullptr, "10/8", &g_route,
                                           nullptr, 0, 1);
         EXPECT_EQ(seen.size(), 3u);
         // The checks below index up to seen[2], so a short list must stop here. The 1 returned
         // differs from the expected 0xaaf2a000, so the case fails on its result as well.
         if (seen.size() != 3)
             return 1u;
         EXPECT_EQ(seen[0].path, "/r/l");
         EXPECT_EQ(seen[0].ns, kNative);
         EXPECT_EQ(seen[0].value, std::nullopt);
         EXPECT_EQ(seen[0].parent, h.out());
         EXPECT_TRUE(seen[0].wants_out_node);
         EXPECT_EQ(seen[0].multi, 1u);
         EXPECT_EQ(seen[0].add_flag, 2u);
         EXPECT_EQ(seen[1].ns, std::nullopt);
         EXPECT_EQ(seen[1].value, "v");
         EXPECT_EQ(seen[2].parent, &g_route);
         EXPECT_EQ(seen[2].src_node, &g_route);
         EXPECT_FALSE(seen[2].wants_out_node);
         // The first add creates /r and /r/l, which makes 2. The second fails by script and adds
         // nothing, and the third goes below g_route, which is outside the output tree, so the
         // size stays 2.
         EXPECT_EQ(tree_sizes, (std::vector<std::size_t>{2, 2, 2})) << "the failed add built nothing";
         EXPECT_EQ(seen[0].result, 0u);
         return seen[1].result;
     },
     0xaaf2a000,
     {"add /r/l ns=native value=null src=0 out=1 multi=1 flag=2",
      "add /r/x ns=null value=v src=0 out=1 multi=0 flag=0",
      "add @route prefix ns=null value=10/8 src=1 out=0 multi=0 flag=1"}},
    {"UpdateListAnswersByCallNumber",
     [](zel::Host &h) { h.script.update_list_results[2] = 9; },
     [](zel::Host &h) {
         // Update 2 is scripted to answer 9, so /a/m is listed as a call but does not become a
         // current list, while the updates around it succeed.
         zel_map_update_current_list_node(h.ctx(), "/a/l");
         const uint32_t rc = zel_map_update_current_list_node(h.ctx(), "/a/m");
         zel_map_update_current_list_node(h.ctx(), "/a/n");
         if (h.recording) { // a record, as calls() is
             EXPECT_THAT(h.current_lists(), ElementsAre("/a/l", "/a/n")) << "a failed update is no current list";
         }
         return rc;
     },
     9, {"list /a/l", "list /a/m", "list /a/n"}},
    {"RequestOperationsFollowFlagAndScript",
     [](zel::Host &h) { h.script.deleted_nodes.insert(&g_scripted); },
     [](zel::Host &) {
         // MERGE with the flag counts as an add and REMOVE as a delete. REPLACE is no add even
         // when flagged, and CREATE without the flag is none either.
         EXPECT_EQ(zel_map_is_request_add(&g_merge), 1);
         EXPECT_EQ(zel_map_is_request_add(&g_create_unflagged), 0);
         EXPECT_EQ(zel_map_is_request_add(&g_replace), 0);
         EXPECT_EQ(zel_map_is_request_delete(&g_remove), 1);
         EXPECT_EQ(zel_map_is_request_delete(&g_merge), 0);
         // Being in deleted_nodes makes this node a delete although it has no operation, so the
         // add question answers 0 and the delete question 1.
         EXPECT_EQ(zel_map_is_request_add(&g_scripted), 0);
         return static_cast<uint32_t>(zel_map_is_request_delete(&g_scripted));
     },
     1, {"is_add m", "is_add c", "is_add p", "is_delete r", "is_delete m", "is_add plain",
         "is_delete plain"}},
    // Peaking a level with nothing being expanded is no error; peaking the
    // top, or popping, is.
    {"EmptyItreeStackAnswersNoRecord", nullptr,
     [](zel::Host &h) {
         zel_itree_rec stale{};
         for (uint32_t level : {0u, 1u, 7u}) {
             // Starts non-null in each round, so the null check proves that the call wrote null
             // and did not merely leave the pointer alone.
             zel_itree_rec *rec = &stale;
             EXPECT_EQ(zel_map_util_itree_stack_peak_level(h.ctx(), level, &rec), 0u) << level;
             EXPECT_EQ(rec, nullptr) << level;
         }
         zel_itree_rec *rec = nullptr;
         // Asking for the size leaves no line, which is why the expected list goes straight from
         // the last peak_level to the pop.
         EXPECT_EQ(zel_map_util_itree_stack_size(h.ctx()), 0u);
         EXPECT_NE(zel_map_util_itree_stack_pop(h.ctx()), 0u);
         return zel_map_util_itree_stack_peak(h.ctx(), &rec);
     },
     1, {"itree_peak_level 0", "itree_peak_level 1", "itree_peak_level 7", "itree-", "itree_peak"}},
    {"ItreeLevelsCountFromTheFirstPush", nullptr,
     [](zel::Host &h) {
         // Levels count from one: outer sits at level 1 and inner at level 2. The records point at
         // the caller's own arrays, as the pointer comparisons below show, so these nodes must
         // live as long as the records are used.
         zel_map_node outer = node("o"), inner[2] = {node("i"), node("j")};
         zel_map_util_itree_stack_push(h.ctx(), &outer, 1, nullptr);
         zel_map_util_itree_stack_push(h.ctx(), inner, 2, nullptr);
         zel_itree_rec *rec = nullptr;
         EXPECT_EQ(zel_map_util_itree_stack_peak_level(h.ctx(), 2, &rec), 0u);
         EXPECT_EQ(rec->entries, inner);
         // With two records on the stack, levels 3 and 0 are both errors. The empty stack of the
         // case above answers 0 for the same kind of question.
         EXPECT_NE(zel_map_util_itree_stack_peak_level(h.ctx(), 3, &rec), 0u);
         EXPECT_NE(zel_map_util_itree_stack_peak_level(h.ctx(), 0, &rec), 0u);
         zel_map_util_itree_stack_pop(h.ctx());
         EXPECT_EQ(zel_map_util_itree_stack_peak(h.ctx(), &rec), 0u);
         EXPECT_EQ(rec->entries, &outer);
         return zel_map_util_itree_stack_peak_level(h.ctx(), 1, &rec);
     },
     0, {"itree+ 1", "itree+ 2", "itree_peak_level 2", "itree_peak_level 3", "itree_peak_level 0",
         "itree-", "itree_peak", "itree_peak_level 1"}},
    {"ScriptedPeakLevelOverridesTheStack",
     [](zel::Host &h) { h.script.peak_level = zel::Script::PeakLevel{0x20000000, nullptr}; },
     [](zel::Host &h) {
         // A real record is pushed first, so level 1 would succeed without the script. The
         // scripted code and the null record must win over it.
         zel_map_node e = node("e");
         zel_map_util_itree_stack_push(h.ctx(), &e, 1, nullptr);
         zel_itree_rec stale{};
         zel_itree_rec *rec = &stale;
         const uint32_t rc = zel_map_util_itree_stack_peak_level(h.ctx(), 1, &rec);
         EXPECT_EQ(rec, nullptr);
         return rc;
     },
     0x20000000, {"itree+ 1", "itree_peak_level 1"}},
    {"LeafrefPassesUnlessScripted",
     [](zel::Host &h) { h.script.leafref_results["/l|c|k"] = 5; },
     [](zel::Host &h) {
         // The script key joins the three strings with a bar. "/l|c|other" has no entry and passes
         // with 0, while "/l|c|k" answers 5.
         EXPECT_EQ(zel_map_check_oc_leafref(h.ctx(), "/l", "c", "other", &g_route), 0u);
         return zel_map_check_oc_leafref(h.ctx(), "/l", "c", "k", &g_route);
     },
     5, {"leafref /l c other", "leafref /l c k"}},
    {"NodeInfoLeavesValueUnlessScripted",
     [](zel::Host &h) {
         h.script.node_info["/p|leaf"] = {7, std::string("IPV6_UNICAST")};
         h.script.node_info["/p|novalue"] = {3, std::nullopt};
     },
     [](zel::Host &h) {
         // EXPECT_EQ on two char pointers compares addresses, so it shows that value was not
         // written at all. That holds for a node without a script entry and for one scripted with
         // a result but no value, which still answers 3.
         const char *keep = "kept";
         const char *value = keep;
         EXPECT_EQ(zel_map_get_node_info(h.ctx(), "/p", "other", &value), 0u);
         EXPECT_EQ(value, keep);
         EXPECT_EQ(zel_map_get_node_info(h.ctx(), "/p", "novalue", &value), 3u);
         EXPECT_EQ(value, keep);
         const uint32_t rc = zel_map_get_node_info(h.ctx(), "/p", "leaf", &value);
         EXPECT_STREQ(value, "IPV6_UNICAST");
         return rc;
     },
     7, {"node_info /p other", "node_info /p novalue", "node_info /p leaf"}},
    {"ValidateNsComparesValueNamespace", nullptr,
     [](zel::Host &h) {
         // A node without a value namespace passes, as does one whose value_ns equals the
         // namespace asked for; a different one answers 1. The last argument appears in the line
         // but changes none of these answers.
         zel_map_node bare = node("bare");
         EXPECT_EQ(zel_map_validate_data_ns(h.ctx(), &bare, kOcTypes, 0), 0u);
         EXPECT_EQ(zel_map_validate_data_ns(h.ctx(), &g_typed, kOcTypes, 2), 0u);
         return zel_map_validate_data_ns(h.ctx(), &g_typed, kOc, 0);
     },
     1, {"validate_ns bare oc-types 0", "validate_ns afi-safi-name oc-types 2",
         "validate_ns afi-safi-name oc 0"}},
    {"ValidateNsScriptedWins", [](zel::Host &h) { h.script.validate_ns_result = 0xaaf2e600; },
     [](zel::Host &h) { return zel_map_validate_data_ns(h.ctx(), &g_typed, kOcTypes, 0); },
     0xaaf2e600, {"validate_ns afi-safi-name oc-types 0"}},
    {"OutputListRemovesTheLastOccurrence", nullptr,
     [](zel::Host &h) {
         // The list grows to a, b, a. The first removal takes the last a, leaving a, b; the second
         // leaves b. The third finds no a and still answers 0, and the counter stays at the 3
         // additions.
         zel_map_node a = node("a"), b = node("b");
         zel_add_to_output_list_ctx(h.ctx(), &a, h.out());
         zel_add_to_output_list_ctx(h.ctx(), &b, h.out());
         zel_add_to_output_list_ctx(h.ctx(), &a, h.out());
         zel_remove_from_output_list_ctx(h.ctx(), &a, h.out());
         zel_remove_from_output_list_ctx(h.ctx(), &a, h.out());
         const uint32_t rc = zel_remove_from_output_list_ctx(h.ctx(), &a, h.out());
         EXPECT_EQ(h.output_list_size(), 1u) << "b stays";
         EXPECT_EQ(h.request()->output_list_counter, 3) << "removal does not shrink the counter";
         return rc;
     },
     0, {"output+ a", "output+ b", "output+ a", "output- a", "output- a", "output- a"}},
    {"StrdupCopiesOrFailsAsScripted", nullptr,
     [](zel::Host &h) {
         // The source is changed after the call, so the comparison holds only if the host made a
         // copy of its own.
         char text[] = "IPV4_UNICAST";
         char *copy = zel_strdup(text, "tag1");
         text[0] = 'X';
         EXPECT_STREQ(copy, "IPV4_UNICAST");
         EXPECT_EQ(zel_strdup(nullptr, "tag2"), nullptr);
         // Set in the middle of the case, because a script applies to the calls made after it. Of
         // the three calls only the first hands back a copy, so strdup_count() is 1: null input
         // and the scripted failure do not count.
         h.script.strdup_fails = true;
         EXPECT_EQ(zel_strdup("y", "tag3"), nullptr);
         return static_cast<uint32_t>(h.strdup_count());
     },
     1, {"strdup IPV4_UNICAST tag1", "strdup null tag2", "strdup y tag3"}},
    {"GetaddrinfoPassesHintsThrough", nullptr,
     [](zel::Host &h) {
         addrinfo hints{};
         hints.ai_flags = AI_NUMERICHOST;
         hints.ai_family = AF_INET;
         addrinfo *res = nullptr;
         EXPECT_EQ(getaddrinfo_velanos("192.0.2.1", nullptr, &hints, &res), 0);
         // A null result must not be read below. The 1 returned differs from the expected 0, so
         // the case fails too.
         if (res == nullptr)
             return 1u;
         EXPECT_EQ(res->ai_family, AF_INET);
         freeaddrinfo_velanos(res);
         // No name lookup behind a numeric-only hint: a name simply fails.
         res = nullptr;
         EXPECT_NE(getaddrinfo_velanos("route.invalid", nullptr, &hints, &res), 0);
         // Only the numeric address gave a list to free. The failed lookup left res null and has
         // no freeaddrinfo line.
         EXPECT_EQ(h.freeaddrinfo_count(), 1);
         return 0u;
     },
     0, {"getaddrinfo 192.0.2.1 flags=0x4 family=2", "freeaddrinfo",
         "getaddrinfo route.invalid flags=0x4 family=2"}},
    // inet:ip-address lets an address of either family name its zone, an
    // interface of its host that this machine need not have.
    {"GetaddrinfoPlacesAnAddressWithAZone", nullptr,
     [](zel::Host &h) {
         // The family stays 0, which is AF_UNSPEC, so the family found must come from the address
         // text itself. The lines show it as family=0.
         addrinfo hints{};
         hints.ai_flags = AI_NUMERICHOST;
         const struct {
             const char *address;
             int family; // AF_UNSPEC: no address
         } cases[] = {{"192.0.2.1%eth0", AF_INET},  {"192.0.2.1%1", AF_INET},       {"fe80::1%lo", AF_INET6},
                      {"fe80::1%zz9", AF_INET6},    {"2001:db8::1%99", AF_INET6},   {"192.0.2%eth0", AF_UNSPEC},
                      {"not-an-ip%eth0", AF_UNSPEC}, {"fe80::1%eth%0", AF_INET6}};
         for (const auto &c : cases) {
             SCOPED_TRACE(c.address);
             addrinfo *res = nullptr;
             const int rc = getaddrinfo_velanos(c.address, nullptr, &hints, &res);
             // Success is expected exactly where the table names a family. The address before the
             // zone must be complete, so 192.0.2%eth0 fails, while a second percent sign within
             // the zone of fe80::1%eth%0 does no harm.
             EXPECT_EQ(rc == 0, c.family != AF_UNSPEC);
             if (res == nullptr)
                 continue;
             EXPECT_EQ(res->ai_family, c.family);
             freeaddrinfo_velanos(res);
         }
         // Eight addresses less the two that are none make six lists to free, which is the
         // expected result.
         return static_cast<uint32_t>(h.freeaddrinfo_count());
     },
     6, {"getaddrinfo 192.0.2.1%eth0 flags=0x4 family=0", "freeaddrinfo", "getaddrinfo 192.0.2.1%1 flags=0x4 family=0",
         "freeaddrinfo", "getaddrinfo fe80::1%lo flags=0x4 family=0", "freeaddrinfo",
         "getaddrinfo fe80::1%zz9 flags=0x4 family=0", "freeaddrinfo", "getaddrinfo 2001:db8::1%99 flags=0x4 family=0",
         "freeaddrinfo", "getaddrinfo 192.0.2%eth0 flags=0x4 family=0", "getaddrinfo not-an-ip%eth0 flags=0x4 family=0",
         "getaddrinfo fe80::1%eth%0 flags=0x4 family=0", "freeaddrinfo"}},
    {"UnrecordedCallsLeaveNoLines", nullptr,
     [](zel::Host &h) {
         // None of these calls may add to h.calls(). Log and trace text is kept apart, in h.logs()
         // and h.trace(), and the stack size closes the case with 0 because nothing was pushed.
         uint32_t word = ~0u;
         zel_map_do_these_match("a", "a");
         zel_debug_should_log(&h.ctx()->_debug_ctx, 1);
         ret_nc_zel_trace_index_incr();
         _vos_dt_log_filter_adv(h.ctx()->err_log, 0, 0, 0, 0, 0, &word, "e");
         _bktrace(h.ctx()->trace_buf, ZEL_BKTRACE_FLAGS, "t");
         return zel_map_util_itree_stack_size(h.ctx());
     },
     0, {}},
};

// Holds no state. The instantiated tests run in the suite Table/HostCall, which is why plain TESTs
// further down can use the name HostCall without mixing two fixture classes in one suite.
class HostCall : public testing::TestWithParam<CallCase> {};

// Each case gets a new Host, so scripted call numbers start at one. The lines are read only after
// act has returned.
TEST_P(HostCall, LinesAndAnswer) {
    const CallCase &c = GetParam();
    zel::Host h;
    if (c.arrange)
        c.arrange(h);
    EXPECT_EQ(c.act(h), c.result);
    EXPECT_EQ(h.calls(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, HostCall, testing::ValuesIn(kCallCases),
                         [](const auto &info) { return std::string(info.param.name); });

// With recording off nothing is listed, yet every answer and effect stays.
TEST(HostCall, RecordingOffChangesNoAnswer) {
    for (const CallCase &c : kCallCases) {
        SCOPED_TRACE(c.name);
        zel::Host h;
        // Switched off before arrange and act, so that not even the first call is recorded.
        h.recording = false;
        if (c.arrange)
            c.arrange(h);
        EXPECT_EQ(c.act(h), c.result);
        EXPECT_THAT(h.calls(), IsEmpty());
        EXPECT_THAT(h.current_lists(), IsEmpty());
    }
}

// A call that runs out of memory fails, in its own way, and says so; no
// exception reaches the library, and the calls after it work.
TEST(HostCall, RunningOutOfMemoryFailsTheCall) {
    // The hook gets the line of a call while that call is running, so throwing here stands for an
    // allocation failing inside it. Lines starting with itree are spared so that a later call can
    // be shown to work.
    zel::Host h;
    h.script.on_call = [](zel::Host &, const std::string &line) {
        if (!line.starts_with("itree"))
            throw std::bad_alloc();
    };
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *res = nullptr;
    zel_map_node n = node("n");
    // Each call reports the failure in the form its callers understand: a host error code, a null
    // copy, or EAI_MEMORY with res left null.
    EXPECT_EQ(add_out(h, "/a", kOc, "v"), zel::kHostOutOfMemory);
    EXPECT_EQ(zel_map_add_to_node_hierarchy(h.ctx(), &n, ZEL_HIER_LIST), zel::kHostOutOfMemory);
    EXPECT_EQ(zel_strdup("x", "t"), nullptr);
    EXPECT_EQ(getaddrinfo_velanos("192.0.2.1", nullptr, &hints, &res), EAI_MEMORY);
    EXPECT_EQ(res, nullptr);
    EXPECT_TRUE(h.out_of_memory());
    EXPECT_EQ(zel_map_util_itree_stack_push(h.ctx(), &n, 1, nullptr), 0u);
    EXPECT_EQ(h.itree_depth(), 1u);
    // The failed calls leave no partial effect: no path was built and no hierarchy level entered.
    // The push is the one call that took effect.
    EXPECT_THAT(h.out_paths(), IsEmpty());
    EXPECT_EQ(h.hierarchy_depth(), 0u);
}

// ---- the output tree ----------------------------------------------------------

TEST(HostTree, RecordsMirrorTheAddAndKeepWhatTheLibraryWrites) {
    zel::Host h;
    zel_map_node src = node("src");
    src.operation = ZEL_OP_DELETE;
    src.node_flags |= ZEL_NODE_HAS_OPERATION;
    zel_map_node *n = nullptr;
    ASSERT_EQ(zel_map_datatree_add_path_flagged(h.ctx(), h.out(), "/r/k", kOcTypes, "IPV4_UNICAST",
                                                &src, &n, 0, 0),
              0u);
    EXPECT_STREQ(n->ns, kOcTypes);
    EXPECT_NE(n->node_flags & ZEL_NODE_HAS_VALUE, 0);
    // /r is created on the way and is the root's first child, and k is the first child of /r. at()
    // throws if either was not built.
    const zel::OutNode &leaf = *h.out_root().children.at(0)->children.at(0);
    // The record handed out is the tree node's own, not a copy, so what is written through n below
    // changes the tree itself.
    EXPECT_EQ(&leaf.rec, n);
    EXPECT_EQ(leaf.operation, ZEL_OP_DELETE) << "the source node's";
    // Written straight into the record, as the library would do it. The second add of the same
    // path must leave all three as they are.
    n->value_ns = kOcTypes;
    n->node_flags |= ZEL_NODE_HAS_CHILDREN;
    n->node_flags2 |= ZEL_NODE2_VALUE_NS;

    // Re-adding the leaf without a value (selecting it) replaces its
    // namespace only: the value stays.
    zel_map_node *again = nullptr;
    ASSERT_EQ(zel_map_datatree_add_path_flagged(h.ctx(), h.out(), "/r/k", nullptr, nullptr,
                                                nullptr, &again, 0, 0),
              0u);
    // The multi argument is 0 in both adds, so the same path leads to the existing node and no
    // second leaf appears.
    EXPECT_EQ(again, n);
    EXPECT_STREQ(n->value, "IPV4_UNICAST");
    EXPECT_EQ(n->ns, nullptr) << "a null namespace is no namespace, not the text \"null\"";
    EXPECT_NE(n->node_flags & ZEL_NODE_HAS_VALUE, 0);
    EXPECT_NE(n->node_flags & ZEL_NODE_HAS_CHILDREN, 0);
    EXPECT_EQ(n->node_flags2, ZEL_NODE2_VALUE_NS);
    EXPECT_EQ(n->value_ns, kOcTypes);
    EXPECT_EQ(leaf.operation, ZEL_OP_DELETE) << "an add without a source node leaves it";
    EXPECT_THAT(h.out_paths(), ElementsAre("/r", "/r/k=IPV4_UNICAST"));
}

TEST(HostTree, OutRecordIsWithheldWhenScriptedOrOnFailure) {
    // The out pointer starts at this node, so finding it there afterwards proves the call did not
    // write to it, not even a null.
    zel_map_node sentinel = node("sentinel");
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing add" : "no out node scripted");
        zel::Host h;
        if (fail)
            h.script.add_results[1] = 0xaaf2ee00;
        else
            h.script.add_gives_no_out_node = true;
        zel_map_node *out = &sentinel;
        EXPECT_EQ(zel_map_datatree_add_path_flagged(h.ctx(), h.out(), "/r/l", kOc, "v", nullptr,
                                                    &out, 1, 0),
                  fail ? 0xaaf2ee00 : 0u);
        // Both variants withhold the record, but they differ in the tree: the scripted failure
        // builds nothing, while the successful add without an out node still creates /r and the
        // list entry, numbered [1] because multi is 1.
        EXPECT_EQ(out, &sentinel);
        const std::vector<std::string> built = {"/r", "/r/l[1]=v"};
        EXPECT_EQ(h.out_paths(), fail ? std::vector<std::string>() : built);
    }
}

// Handlers keep records across later adds, so no add may move an earlier node.
TEST(HostTree, RecordsStayPutWhileTheTreeGrows) {
    zel::Host h;
    zel_map_node *first = nullptr;
    ASSERT_EQ(zel_map_datatree_add_path_flagged(h.ctx(), h.out(), "/rib/routes/route", kOc,
                                                nullptr, nullptr, &first, 1, 0),
              0u);
    for (int i = 0; i < 2000; ++i)
        add_out(h, "/rib/routes/route", kOc, nullptr, 1);
    // Read through the pointer from the first add. Had the tree moved its nodes while growing,
    // this would be a dangling read.
    EXPECT_STREQ(first->tag, "route");
    // /rib, /rib/routes and the first route make 3, and the loop adds 2000 more, which gives 2003.
    // The last entry is therefore route number 2001.
    EXPECT_EQ(h.out_paths().size(), 2003u);
    EXPECT_EQ(h.out_paths().back(), "/rib/routes/route[2001]");
}

TEST(HostTree, AddsBelowAnInputNodeStayOutOfTheOutputTree) {
    zel::Host h;
    // Both entries have the same tag, so the host can tell them apart only by address. What is
    // added below the second must not show up below the first.
    zel_map_node entries[2] = {node("route"), node("route")};
    zel_map_node *prefix = nullptr;
    ASSERT_EQ(zel_map_datatree_add_path_flagged(h.ctx(), &entries[1], "prefix", kNative, "10/8",
                                                nullptr, &prefix, 0, 0),
              0u);
    ASSERT_NE(prefix, nullptr);
    prefix->map_flags |= ZEL_NODE_MAPPED; // the record is the caller's to write
    zel_map_node *same = nullptr;
    // The same parent and path with multi 0 finds the earlier record again and replaces its value,
    // so prefix, kept from the first add, now reads 11/8.
    zel_map_datatree_add_path_flagged(h.ctx(), &entries[1], "prefix", kNative, "11/8", nullptr,
                                      &same, 0, 0);
    EXPECT_EQ(same, prefix);
    EXPECT_STREQ(prefix->value, "11/8");

    EXPECT_THAT(h.out_paths(), IsEmpty());
    EXPECT_EQ(h.added_below(&entries[0]), nullptr);
    const zel::OutNode *below = h.added_below(&entries[1]);
    ASSERT_NE(below, nullptr);
    ASSERT_EQ(below->children.size(), 1u);
    EXPECT_EQ(&below->children[0]->rec, prefix);
    EXPECT_EQ(below->children[0]->value(), "11/8");
}

TEST(HostTree, ClearRecordsKeepsTreeAndState) {
    zel::Host h;
    zel_map_node a = node("a");
    uint32_t word = 0;
    // One add, one hierarchy entry, one log line and one trace line, so that each kind of record
    // has something to clear and the tree and the hierarchy have something to keep.
    add_out(h, "/r", kOc, nullptr);
    zel_map_add_to_node_hierarchy(h.ctx(), &a, ZEL_HIER_LIST);
    _vos_dt_log_filter_adv(h.ctx()->trc_log, 0, 0, 0, 0, 0, &word, "x");
    _bktrace(h.ctx()->trace_buf, ZEL_BKTRACE_FLAGS, "y");
    h.clear_records();
    EXPECT_THAT(h.calls(), IsEmpty());
    EXPECT_THAT(h.adds(), IsEmpty());
    EXPECT_THAT(h.logs(), IsEmpty());
    EXPECT_THAT(h.trace(), IsEmpty());
    EXPECT_THAT(h.out_paths(), ElementsAre("/r"));
    EXPECT_EQ(h.hierarchy_depth(), 1u);
    // Numbering goes on: the n-th add counts from the last clear.
    h.script.add_results[1] = 2;
    EXPECT_EQ(add_out(h, "/s", kOc, nullptr), 2u);
}

// ---- the sinks ----------------------------------------------------------------

TEST(HostSinks, LinesAreFormattedInFullAndHandlesChecked) {
    zel::Host h;
    uint32_t word = 0;
    // Long enough to show that the text is not cut to a small fixed buffer: the whole string and
    // the |7 after it must come back.
    const std::string wide(3000, 'w');
    _vos_dt_log_filter_adv(h.ctx()->err_log, 0, 0, 0, 0, 0, &word, "ERR: %s|%d", wide.c_str(), 7);
    // A call with a handle of the wrong kind, or with none, is still recorded, but with own_handle
    // false. It is not taken for an error line either, since only the err_log handle gives that.
    _vos_dt_log_filter_adv(h.ctx()->trace_buf, 0, 0, 0, 0, 0, &word, "wrong handle");
    _vos_dt_log_filter_adv(0, 0, 0, 0, 0, 0, nullptr, "no handle");
    _bktrace(h.ctx()->trace_buf, ZEL_BKTRACE_FLAGS, "#1: 100%% done");
    _bktrace(h.ctx()->trc_log, 1, "wrong buffer");

    ASSERT_EQ(h.logs().size(), 3u);
    EXPECT_EQ(h.logs()[0].text, "ERR: " + wide + "|7");
    EXPECT_TRUE(h.logs()[0].error);
    EXPECT_TRUE(h.logs()[0].own_handle);
    EXPECT_EQ(h.logs()[0].filter_word, &word);
    EXPECT_FALSE(h.logs()[1].error);
    EXPECT_FALSE(h.logs()[1].own_handle);
    EXPECT_FALSE(h.logs()[2].own_handle);
    ASSERT_EQ(h.trace().size(), 2u);
    EXPECT_EQ(h.trace()[0].line, "#1: 100% done");
    EXPECT_EQ(h.trace()[0].flags, ZEL_BKTRACE_FLAGS);
    EXPECT_TRUE(h.trace()[0].own_handle);
    EXPECT_FALSE(h.trace()[1].own_handle);
}

// A hook acting inside a host call, as the framework pushes input records
// while it makes a list node current.
TEST(HostSinks, HookActsInsideTheCall) {
    zel::Host h;
    zel_map_node keys[1] = {node("afi-safi-name")};
    // The push is itself a host call with a line of its own. Comparing the whole line keeps the
    // hook from acting on that one and pushing again without end.
    h.script.on_call = [&](zel::Host &host, const std::string &line) {
        if (line == "list /bgp-rib/afi-safis/afi-safi")
            zel_map_util_itree_stack_push(host.ctx(), keys, 1, nullptr);
    };
    zel_itree_rec *rec = nullptr;
    EXPECT_NE(zel_map_util_itree_stack_peak(h.ctx(), &rec), 0u);
    zel_map_update_current_list_node(h.ctx(), "/bgp-rib/afi-safis/afi-safi");
    ASSERT_EQ(zel_map_util_itree_stack_peak(h.ctx(), &rec), 0u);
    EXPECT_EQ(rec->entries, keys);
    // A record handed out earlier survives later pushes.
    for (int i = 0; i < 100; ++i)
        zel_map_util_itree_stack_push(h.ctx(), keys, 1, nullptr);
    EXPECT_EQ(rec->entries, keys);
    EXPECT_EQ(rec->count, 1u);
    // The list line comes before the itree+ line, so a call is recorded before its hook runs and
    // nested calls follow the one they happen in.
    EXPECT_THAT(std::vector<std::string>(h.calls().begin(), h.calls().begin() + 3),
                ElementsAre("itree_peak", "list /bgp-rib/afi-safis/afi-safi", "itree+ 1"));
}

// ---- which Host a call reaches --------------------------------------------------

// Hosts held in optionals end in any order; current() never dangles.
TEST(HostDispatch, HostsMayEndInAnyOrder) {
    std::optional<zel::Host> a, b, c;
    a.emplace();
    b.emplace();
    c.emplace();
    b.reset(); // from the middle
    // c was created last and stays current while the older ones end around it. Once it ends too,
    // current() must be null and not one of the Hosts already gone.
    EXPECT_EQ(zel::Host::current(), &*c);
    a.reset(); // from the bottom
    EXPECT_EQ(zel::Host::current(), &*c);
    // zel_strdup takes no ctx, so it shows which Host such a call reaches: the current one.
    zel_strdup("x", "t");
    EXPECT_EQ(c->strdup_count(), 1u);
    c.reset();
    EXPECT_EQ(zel::Host::current(), nullptr);
}

// newer is current throughout, yet each call made with something from older must land in older:
// its ctx, its log or trace handle, or the address of its _debug_ctx.
TEST(HostDispatch, CtxCallsReachTheirHostWhateverIsCurrent) {
    zel::Host older;
    zel::Host newer;
    // Gives the two Hosts different answers, 0 and 1, so the pair of should_log checks tells which
    // script was read.
    older.script.should_log = false;
    uint32_t word = 0;
    zel_map_node n = node("n");
    zel_map_add_to_node_hierarchy(older.ctx(), &n, ZEL_HIER_CONTAINER);
    add_out(older, "/r", kOc, nullptr);
    _vos_dt_log_filter_adv(older.ctx()->err_log, 0, 0, 0, 0, 0, &word, "older");
    _bktrace(older.ctx()->trace_buf, ZEL_BKTRACE_FLAGS, "older");
    EXPECT_EQ(zel_debug_should_log(&older.ctx()->_debug_ctx, 1), 0);
    EXPECT_EQ(zel_debug_should_log(&newer.ctx()->_debug_ctx, 1), 1);

    EXPECT_EQ(older.hierarchy_depth(), 1u);
    EXPECT_THAT(older.out_paths(), ElementsAre("/r"));
    EXPECT_EQ(older.logs().size(), 1u);
    EXPECT_EQ(older.trace().size(), 1u);
    EXPECT_THAT(newer.calls(), IsEmpty());
    EXPECT_THAT(newer.logs(), IsEmpty());
    EXPECT_THAT(newer.trace(), IsEmpty());
}

TEST(HostDispatch, CtxLessCallsWorkWithoutAnyHost) {
    // The rest of the test means something only while this thread has no Host, so a Host left
    // alive here stops it at once.
    ASSERT_EQ(zel::Host::current(), nullptr);
    zel_map_node del = with_operation("d", ZEL_OP_DELETE);
    zel_map_node add = with_operation("a", ZEL_OP_CREATE);
    // With no script to ask, the answer comes from the node's own operation and flag.
    EXPECT_EQ(zel_map_is_request_delete(&del), 1);
    EXPECT_EQ(zel_map_is_request_add(&del), 0);
    EXPECT_EQ(zel_map_is_request_add(&add), 1);
    EXPECT_EQ(zel_map_do_these_match("x", "x"), 1);
    char *copy = zel_strdup("kept", "t");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "kept");
    EXPECT_EQ(zel_strdup(nullptr, "t"), nullptr);
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *res = nullptr;
    ASSERT_EQ(getaddrinfo_velanos("2001:db8::1", nullptr, &hints, &res), 0);
    EXPECT_EQ(res->ai_family, AF_INET6);
    freeaddrinfo_velanos(res);
}

// Each thread has its own current Host; none sees another's lines.
TEST(HostDispatch, ThreadsKeepToTheirOwnHosts) {
    zel::Host main_host;
    constexpr int kThreads = 8;
    // Sized before the threads start and never resized meanwhile. Each thread writes only the
    // elements at its own index, so no lock is needed.
    std::vector<std::vector<std::string>> paths(kThreads);
    std::vector<uint32_t> indexes(kThreads);
    // Filled with a non-null pointer, so the null check at the end proves that each thread really
    // looked and found no current Host.
    std::vector<zel::Host *> seen(kThreads, &main_host);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Must come before h is constructed, because h becomes this thread's current Host.
            seen[t] = zel::Host::current();
            zel::Host h;
            const std::string leaf = "/t/n" + std::to_string(t);
            for (int i = 0; i < 50; ++i) {
                add_out(h, leaf.c_str(), kOc, "v", 1);
                // Takes no ctx, so it counts on the Host current in this thread. Fifty rounds must
                // give 50 here and leave main_host at 0.
                ret_nc_zel_trace_index_incr();
            }
            paths[t] = h.out_paths();
            indexes[t] = h.trace_index();
        });
    // All threads are joined before the results are read, which makes their writes visible here
    // and ends their use of the vectors.
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(seen[t], nullptr) << "another thread's Host is never current";
        // /t is created once and the 50 adds with multi 1 each make a new leaf: 51 paths, the last
        // one numbered [50].
        EXPECT_EQ(paths[t].size(), 51u);
        EXPECT_EQ(paths[t].back(), "/t/n" + std::to_string(t) + "[50]=v");
        EXPECT_EQ(indexes[t], 50u);
    }
    EXPECT_EQ(main_host.trace_index(), 0u);
    EXPECT_THAT(main_host.out_paths(), IsEmpty());
}

} // namespace
