// The OpenConfig-to-native floors: at each request node the calls its
// parse-function family and handler family make, walking or expanding, and
// where the subtree filter expands.
#include "ov_floor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "ymap_oc_bgp.h"

namespace bench {

namespace {

using Node = OvSchema::Node;
using ocbgp_test::Spec;

// Keeps the lowest bit of each hex digit but the last and clears the rest, so a state of 0x13
// becomes 0x10. It is applied on entering a container or list entry and again after a container's
// expansion.
constexpr uint32_t kFilterMask = 0x11111110u; // as the walk masks the filter state
constexpr const char *kAfiSafi = "/bgp-rib/afi-safis/afi-safi";

// The AFI-SAFI identities and the native route count each names.
constexpr struct {
    // leaf_handler remembers the chosen row by its num_routes pointer and compares addresses
    // later, so each row needs a string of its own.
    const char *identity, *num_routes;
} kAfis[] = {
    {"IPV4_UNICAST", "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/num-routes/num-routes"},
    {"IPV6_UNICAST", "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/loc-rib/num-routes/num-routes"},
};

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "ov_floor: %s\n", why.c_str());
    exit(1);
}

// "/bgp-rib/afi-safis" gives "/bgp-rib", and "/bgp-rib" gives the empty string. A path without a
// slash comes back whole, since rfind then returns npos.
std::string parent_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// Two nulls are equal and a null differs from any text, so strcmp is never handed a null.
bool same_text(const char *a, const char *b) { return a == b || (a && b && strcmp(a, b) == 0); }

// Siblings one plan walks: the same shape, values apart; tags at one address.
bool same_shape(const Spec &a, const Spec &b) {
    // For the value only its presence counts: it decides whether a leaf is a content match or a
    // selection, while the text itself may differ from sibling to sibling.
    if (a.tag != b.tag || a.inner != b.inner || (a.value == nullptr) != (b.value == nullptr) ||
        !same_text(a.ns, b.ns) || !same_text(a.value_ns, b.value_ns) || a.operation != b.operation ||
        a.kids.size() != b.kids.size())
        return false;
    // Children are compared pairwise in order, so the same children in another order make another
    // shape and end a run.
    for (std::size_t i = 0; i < a.kids.size(); i++)
        if (!same_shape(a.kids[i], b.kids[i]))
            return false;
    return true;
}

// Never returns without a node: a request tag that the schema lacks ends the program instead of
// yielding a plan with calls left out.
const Node &schema_child(const Node &s, const char *tag) {
    for (const Node *k : s.kids)
        if (k->tag == tag)
            return *k;
    die(s.path + " has no schema child " + tag);
}

// Builds a plan by acting out the library's walk. The walk functions follow the request and the
// schema together, while the expand functions follow the schema alone and append to a step list.
// filter_ runs through the whole walk, so nodes must be visited in request order, and a builder
// serves one request, starting from zero.
class Builder {
  public:
    explicit Builder(Floor &floor) : f_(floor) {}

    // The parse function of `s` walking request node `r`.
    Plan walk(const Spec &r, const Node &s, bool is_key = false) {
        // A list without a key takes the route path, where children are not sorted into keys and
        // others. Kinds other than container and list, such as leaf and leaf-list, are handled as
        // leaves.
        if (s.kind == "container")
            return walk_container(r, s);
        if (s.kind == "list")
            return s.key.empty() ? walk_route_entry(r, s) : walk_keyed_entry(r, s);
        return walk_leaf(r, s, is_key);
    }

  private:
    using Steps = std::vector<Step>;

    static Step log() { return {.kind = Step::should_log, .n = YMAP_LEVEL_TRACE}; }
    static Step call(Step::Kind kind) { return {.kind = kind}; }
    // The text under test lands in c and the constant it is held against in a. When the text comes
    // from the request node, it is null here and `what` says where to take it from.
    static Step match(Step::Value what, const char *text, const char *with) {
        return {.kind = Step::match, .value = what, .a = with, .c = text};
    }

    // The path is often a temporary, such as a target with "/ipv4-address" appended, so the floor
    // keeps it for as long as the step may point to it.
    Step add(const std::string &path, Step::Value value, uint32_t multi) {
        return {.kind = Step::add, .value = value, .n = multi, .a = f_.keep(path), .b = YMAP_NATIVE_NS};
    }

    // ---- walking a request node ----

    Plan walk_container(const Spec &r, const Node &s) {
        Plan p;
        const bool childless = r.kids.empty();
        // This push is matched by the pop at the end of p.after; the children's plans run in
        // between and so see this container on top of the hierarchy.
        p.before = {log(), {.kind = Step::hier_push, .n = ZEL_HIER_CONTAINER}};
        filter_ &= kFilterMask;
        container_handler(p.before, r, s, childless, false);
        if (!childless)
            kids(p, r, s);
        // Content matches without a selection among the children: all of it.
        if ((filter_ & (ZEL_FILTER_SELECTION_SEEN | ZEL_FILTER_CONTENT_MATCH_SEEN)) == ZEL_FILTER_CONTENT_MATCH_SEEN)
            filter_ = (filter_ | ZEL_FILTER_SELECT_ALL) & ~ZEL_FILTER_CONTENT_MATCH_SEEN;
        // With `prefix` listed as a plain leaf, a request for 1000 routes by prefix leaves content
        // match seen and no selection. The enclosing `routes` then turns that into select-all and
        // is expanded once, after its 1000 entries, not once per entry.
        if (childless || (filter_ & ZEL_FILTER_SELECT_ALL) != 0) {
            expand(p.after, r, s, 0);
            // Masked again so that what the children left behind is not judged a second time by
            // the enclosing container.
            filter_ &= kFilterMask;
        }
        p.after.insert(p.after.end(), {call(Step::hier_pop), log()});
        return p;
    }

    // The list handler between two looks at the input-tree stack.
    void list_call(Steps &to, const Node &s, bool delete_asked) {
        // The size is asked before and after the handler, and the delete question, when there is
        // one, must fall between the first size call and the handler's own calls.
        to.push_back(call(Step::itree_size));
        if (delete_asked)
            to.push_back(call(Step::is_delete));
        list_handler(to, s);
        to.push_back(call(Step::itree_size));
    }

    Plan list_entry_start(const Node &s) {
        Plan p;
        // Only the opening half: the caller must add the matching hier_pop to p.after.
        p.before = {log(), {.kind = Step::hier_push, .n = ZEL_HIER_LIST}, {.kind = Step::update_list, .a = f_.keep(s.path)}};
        filter_ &= kFilterMask;
        return p;
    }

    Plan walk_route_entry(const Spec &r, const Node &s) {
        Plan p = list_entry_start(s);
        list_call(p.before, s, false);
        kids(p, r, s);
        // An entry with children is not expanded here, even when they are content matches; the
        // filter state they leave is acted on by the container around the list.
        if (r.kids.empty())
            expand(p.after, r, s, 0);
        p.after.insert(p.after.end(), {call(Step::hier_pop), log()});
        return p;
    }

    Plan walk_keyed_entry(const Spec &r, const Node &s) {
        Plan p = list_entry_start(s);
        // Children are sorted into keys and others before the list handler's calls, as those
        // depend on the outcome. A neighbor given only its address with a value has keys = 1 and
        // both flags false, so it is a candidate for deletion and is expanded below.
        uint32_t keys = 0;
        bool non_key = false, valueless = false;
        for (const Spec &k : r.kids) {
            // One compare per child, key or not, and all of them ahead of the list call.
            p.before.push_back(match(Step::text_value, f_.keep(k.tag), f_.keep(s.key)));
            const bool key = s.key == k.tag;
            keys += key;
            non_key |= !key;
            valueless |= key && k.value == nullptr;
        }
        list_call(p.before, s, keys != 0 && !non_key);
        kids(p, r, s);
        // The walk counts a key with a value once.
        bool key_with_value = false;
        for (const Spec &k : r.kids)
            key_with_value |= s.key == k.tag && k.value != nullptr;
        if (key_with_value && !non_key && !valueless) {
            // Named by its keys: the rest of the entry, the entry's children
            // handed to the host.
            p.after.insert(p.after.end(), {call(Step::is_delete), call(Step::itree_push)});
            // Expansion starts at schema child 1 because the walk has already handled the key.
            // This relies on the key being the first child in the node list.
            expand(p.after, r, s, 1);
            p.after.push_back(call(Step::itree_pop));
        }
        // Without children no key was walked, so expansion starts at child 0 and includes the key.
        if (r.kids.empty())
            expand(p.after, r, s, 0);
        if (!key_with_value && keys == 0 && non_key)
            die(s.path + ": an entry without its key gets the key added; no floor for that");
        p.after.insert(p.after.end(), {call(Step::hier_pop), log()});
        return p;
    }

    Plan walk_leaf(const Spec &r, const Node &s, bool is_key) {
        Plan p;
        p.before = {log()};
        leaf_handler(p.before, r, s, false);
        p.before.push_back(log());
        // Keys and leaf-lists leave the filter state alone. Were a key counted as a content match,
        // a neighbor named by its address would make the container around it expand as well.
        if (s.kind == "leaf" && !is_key)
            filter_ |= r.value != nullptr ? ZEL_FILTER_CONTENT_MATCH_SEEN | ZEL_FILTER_HAS_CONTENT_MATCH
                                          : ZEL_FILTER_SELECTION_SEEN;
        return p;
    }

    // The child loop; runs of siblings of one shape share a plan.
    void kids(Plan &p, const Spec &r, const Node &s) {
        uint32_t next = 0;
        // Tag of the run before, compared by address. It equals k.tag when two neighboring runs
        // share a tag but differ in shape, and the first dispatch is then that of a repeated tag.
        const char *elder = nullptr;
        for (std::size_t i = 0; i < r.kids.size();) {
            const Spec &k = r.kids[i];
            std::size_t end = i + 1;
            // A thousand routes that each hold one valued prefix become a single Kid with copies =
            // 1000 and one plan.
            while (end < r.kids.size() && same_shape(k, r.kids[end]))
                end++;
            const Node &ks = schema_child(s, k.tag);
            Kid kid;
            kid.copies = static_cast<uint32_t>(end - i);
            kid.first_dispatch = f_.keep_all(dispatch_compares(s.kid_tags, k.tag, k.tag == elder, next));
            // From the second copy on the sibling before has the same tag, hence the constant
            // true; the first copy may follow another tag and keeps its own list.
            if (kid.copies > 1)
                kid.dispatch = f_.keep_all(dispatch_compares(s.kid_tags, k.tag, true, next));
            kid.plan = walk(k, ks, s.key == k.tag);
            if (kid.copies > 1) {
                const uint32_t once = filter_;
                // Walked again only for its effect on filter_; the plan is dropped. If a second
                // copy leaves the state as the first did, further copies do too, so one plan can
                // stand for the run.
                walk(k, ks, s.key == k.tag);
                if (filter_ != once)
                    die(ks.path + ": copies that leave the filter state apart");
            }
            p.kids.push_back(std::move(kid));
            elder = k.tag;
            i = end;
        }
    }

    // ---- expanding: the parse function of `s` handed the node `r` walks ----

    void expand(Steps &to, const Spec &r, const Node &s, std::size_t first) {
        // Recurses over the schema while r stays the request node where expansion began, so the
        // leaf handlers below look at that node's value.
        for (std::size_t i = first; i < s.kids.size(); i++)
            expanded(to, r, *s.kids[i]);
        to.insert(to.end(), {log(), call(Step::is_add), log()}); // the augment hook
    }

    void expanded(Steps &to, const Spec &r, const Node &s) {
        to.push_back(log());
        if (s.kind == "container") {
            // Passed as childless, so an expanded container with a target adds it. Unlike the
            // walk, expansion pushes nothing on the hierarchy.
            container_handler(to, r, s, true, true);
            expand(to, r, s, 0);
        } else if (s.kind == "list") {
            to.push_back({.kind = Step::update_list, .a = f_.keep(s.path)});
            list_call(to, s, true);
            expand(to, r, s, 0);
        } else {
            leaf_handler(to, r, s, true);
        }
        to.push_back(log());
    }

    // ---- handler families ----

    // The container rule: the target only for a node handed no children.
    void map_container(Steps &to, const Node &s, bool childless) {
        // The log step is made either way; only the add depends on childless.
        to.push_back(log());
        if (childless)
            to.push_back(add(s.target, Step::no_value, 0));
    }

    void container_handler(Steps &to, const Spec &, const Node &s, bool childless, bool expanding) {
        const std::string &b = s.binding;
        to.push_back(log());
        if (b == "container") {
            map_container(to, s, childless);
        } else if (b == "when") {
            // The identity it may not stand under, asked of the input-tree
            // record or the host; neither knows one.
            const char *other = s.tag == "ipv4-unicast" ? "IPV6_UNICAST" : "IPV4_UNICAST";
            to.push_back(log());
            to.push_back(expanding ? Step{.kind = Step::peak_level, .n = 1}
                                   : Step{.kind = Step::node_info, .a = kAfiSafi, .b = "afi-safi-name"});
            // The text is null because no identity is known, so the compare cannot exclude the
            // container and the mapping follows unconditionally.
            to.push_back(match(Step::no_value, nullptr, other));
            to.push_back(log());
            map_container(to, s, childless);
        } else if (b != "cont-no-target" && b != "default") {
            // An unknown binding stops the build, since a plan that lacked its calls would make
            // the floor too cheap.
            die("no floor for container binding " + b);
        }
        to.push_back(log());
    }

    void list_handler(Steps &to, const Node &s) {
        if (s.binding == "list") {
            // The is_delete step goes directly before this add, whose source is marked as
            // depending on deletion.
            Step entry = add(s.target, Step::no_value, 1);
            entry.source = Step::source_if_deleted;
            to.insert(to.end(), {log(), call(Step::is_delete), entry, log()});
        } else if (s.binding == "list-no-target" || s.binding == "default") {
            to.push_back(log());
        } else {
            die("no floor for list binding " + s.binding);
        }
    }

    void leaf_handler(Steps &to, const Spec &r, const Node &s, bool expanding) {
        const std::string &b = s.binding;
        if (b == "leaf" || b == "leaf-list") {
            // Leaf and leaf-list differ only in the multi argument, 0 against 1.
            to.insert(to.end(), {log(), add(s.target, Step::own_value, b == "leaf" ? 0 : 1), log()});
        } else if (b == "next-hop" || b == "next-hop-v4") {
            to.push_back(log());
            if (!expanding) // no value known: both families
                to.push_back({.kind = Step::node_info, .a = f_.keep(parent_of(s.path)), .b = "next-hop"});
            to.push_back(log());
            to.push_back(add(s.target + "/ipv4-address", Step::own_value, 0));
            if (b == "next-hop")
                to.push_back(add(s.target + "/ipv6-address", Step::own_value, 0));
            to.push_back(log());
        } else if (b == "afi-safi-name") {
            to.insert(to.end(), {log(), log(), {.kind = Step::validate_ns, .b = YMAP_OC_RIB_BGP_TYPES_NS}});
            const char *named = nullptr;
            for (const auto &afi : kAfis)
                if (named == nullptr) {
                    // Compares stop at the first hit: IPV4_UNICAST costs one, IPV6_UNICAST two,
                    // and a missing or unknown name also two.
                    to.push_back(match(Step::own_value, nullptr, afi.identity));
                    if (same_text(r.value, afi.identity))
                        named = afi.num_routes;
                }
            // A known name adds its own route count, a missing value adds both, and an unknown
            // name adds none.
            for (const auto &afi : kAfis)
                if (named == afi.num_routes || (named == nullptr && r.value == nullptr))
                    to.push_back(add(afi.num_routes, Step::no_value, 0));
            to.insert(to.end(), {log(), log()});
        } else if (!expanding) {
            die(s.path + ": a leaf without counterpart ends its siblings' walk; no floor for that");
        } else {
            to.insert(to.end(), {log(), log()});
        }
    }

    Floor &f_;
    uint32_t filter_ = 0; // the request's filter state as the walk leaves it
};

} // namespace

// Nodes refer to each other by address, so nodes_ must not move its elements as it grows.
OvSchema::OvSchema(const std::string &node_list) {
    std::ifstream in(node_list);
    if (!in)
        die("cannot read " + node_list);
    std::map<std::string, Node *> by_path;
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        Node n;
        std::string handler;
        // Six fields separated by blanks. A line with fewer is skipped; the handler is read only
        // to reach the fields after it.
        if (!(f >> n.path >> n.kind >> handler >> n.binding >> n.target >> n.key))
            continue;
        // A dash stands for no key, as stream extraction cannot yield an empty field.
        if (n.key == "-")
            n.key.clear();
        n.tag = n.path.substr(n.path.rfind('/') + 1);
        Node &kept = nodes_.emplace_back(std::move(n));
        by_path[kept.path] = &kept;
        // A parent must be listed before its children, because a node whose parent is not yet
        // known is taken as the root. The order of lines also sets the order of kids, which
        // expansion follows.
        const auto parent = by_path.find(parent_of(kept.path));
        if (parent != by_path.end()) {
            parent->second->kids.push_back(&kept);
            parent->second->kid_tags.push_back(kept.tag);
        } else {
            root_ = &kept;
        }
    }
    if (root_ == nullptr)
        die(node_list + " lists no nodes");
}

Floor ov_floor(const Spec &request, const OvSchema &schema) {
    Floor f;
    if (request.tag != schema.root().tag)
        die(std::string("a request of ") + request.tag);
    // The new Builder starts with an empty filter state. Logs are folded before the bare plan is
    // derived, so that plan comes from the folded form.
    f.fair = Builder(f).walk(request, schema.root());
    fold_logs(f.fair);
    f.bare = bare_of(f.fair);
    return f;
}

// ---- the requests ------------------------------------------------------------

namespace {

using namespace ocbgp_test::req;

// The name leaf comes before ipv4-unicast, and the walk keeps that order.
Spec ipv4_afi(Spec content) {
    return N("bgp-rib", {N("afi-safis", {N("afi-safi", {afi_safi_name("IPV4_UNICAST"), N("ipv4-unicast", {content})})})});
}

// Distinct dotted quads from 10.0.0.0 on.
std::string address(uint32_t i) {
    // The low 24 bits fill the last three parts: 70000 gives 10.1.17.112. Addresses repeat from
    // 16777216 on.
    return "10." + std::to_string((i >> 16) & 0xff) + "." + std::to_string((i >> 8) & 0xff) + "." +
           std::to_string(i & 0xff);
}

} // namespace

OvRequest whole_bgp_rib() { return {N("bgp-rib"), {}, 1}; }

// The specs point into the strings of r.values, so that container must keep them in place while it
// grows and when the request is returned.
OvRequest loc_rib_routes(uint32_t n) {
    OvRequest r;
    std::vector<Spec> routes;
    for (uint32_t i = 0; i < n; i++)
        routes.push_back(N("route", {V("prefix", r.values.emplace_back(address(i) + "/32").c_str())}));
    r.spec = ipv4_afi(N("loc-rib", {N("routes", std::move(routes))}));
    r.entries = n;
    return r;
}

// Each neighbor holds its key alone, which leads walk_keyed_entry to expand the rest of each
// entry.
OvRequest ipv4_neighbors(uint32_t m) {
    OvRequest r;
    std::vector<Spec> neighbors;
    for (uint32_t i = 0; i < m; i++)
        neighbors.push_back(N("neighbor", {V("neighbor-address", r.values.emplace_back(address(i)).c_str())}));
    r.spec = ipv4_afi(N("neighbors", std::move(neighbors)));
    r.entries = m;
    return r;
}

} // namespace bench
