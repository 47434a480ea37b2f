// The native-to-OpenConfig floors: at each node the calls its parse-function
// family and handler family make on success, in their order.
#include "vo_floor.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ymap_oc_bgp.h"

namespace bench {

namespace {

using ocbgp_test::Shape;

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "vo_floor: %s\n", why.c_str());
    exit(1);
}

// Cuts at the last slash: "/a/b" gives "/a", and a top-level "/a" gives the empty string, which no
// schema node has as its path.
std::string parent_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// Walks a shape and the schema in step and turns each node into a Plan. Strings built on the way
// go through the Floor's keep, since steps hold plain pointers and the temporaries die first.
class Builder {
  public:
    Builder(Floor &floor, const VoSchema &schema) : f_(floor), schema_(schema) {}

    // Recurses once per child shape: `before` holds the steps ahead of the children, `after` those
    // once they are done. A path the schema lacks ends the program.
    Plan plan(const Shape &s, const std::string &path) {
        const VoSchema::Node &n = schema_.at(path);
        Plan p;
        const bool childless = s.kids.empty();
        if (n.kind == "container") {
            p.before = {log(), {.kind = Step::hier_push, .n = ZEL_HIER_CONTAINER}};
            handler(p.before, n, s, childless);
            p.after = {{Step::hier_pop}, log()};
        } else if (n.kind == "list") {
            p.before = {log()};
            if (childless)
                p.before.push_back(log(YMAP_LEVEL_ERROR)); // no keys
            p.before.push_back({.kind = Step::hier_push, .n = ZEL_HIER_LIST});
            p.before.push_back({.kind = Step::update_list, .a = f_.keep(path)});
            handler(p.before, n, s, childless);
            // Comes after the handler's add and ahead of the children. The hierarchy entry is
            // popped before this one is removed, so the two do not unwind in reverse order.
            p.before.push_back({Step::output_add});
            p.after = {{Step::hier_pop}, {Step::output_remove}, log()};
        } else {
            // Any other kind pushes nothing, so nothing is left for `after`.
            p.before = {log()};
            handler(p.before, n, s, childless);
            p.before.push_back(log());
        }
        // One cursor for all children of this node, passed by reference from one dispatch to the
        // next; each node starts again at 0.
        uint32_t next = 0;
        const char *elder = nullptr; // the tag of the child before, at its address
        for (const Shape &k : s.kids) {
            Kid kid;
            // The first copy follows a different sibling or none, later copies follow their own
            // tag, so they get a separate list of compares. Both calls share `next`, so their
            // order matters.
            kid.first_dispatch = dispatch(n, k.tag, k.tag == elder, next);
            if (k.copies > 1)
                kid.dispatch = dispatch(n, k.tag, true, next);
            elder = k.tag;
            // Copies share one plan: a child with 1000 copies is planned once and carries the
            // count.
            kid.plan = plan(k, path + "/" + k.tag);
            kid.copies = k.copies;
            p.kids.push_back(std::move(kid));
        }
        return p;
    }

  private:
    static Step log(uint32_t level = YMAP_LEVEL_TRACE) { return {.kind = Step::should_log, .n = level}; }

    Step add(const std::string &path, Step::Value value, uint32_t multi) {
        return {.kind = Step::add, .value = value, .n = multi, .a = f_.keep(path), .b = YMAP_OC_RIB_BGP_NS};
    }

    std::vector<const char *> dispatch(const VoSchema::Node &n, const std::string &tag, bool again, uint32_t &next) {
        std::vector<const char *> compared = dispatch_compares(n.kids, tag, again, next);
        if (compared.empty())
            die("no schema child " + tag);
        return f_.keep_all(std::move(compared));
    }

    // The container rule: the target only for a node without children.
    void container(std::vector<Step> &to, const std::string &target, bool childless) {
        // Gives four steps for a childless node (log, log, add, log) and three logs otherwise.
        to.push_back(log());
        to.push_back(log()); // "No subtrees" or "No mapping"
        if (childless)
            to.push_back(add(target, Step::no_value, 0));
        to.push_back(log());
    }

    // Appends the steps of the node's binding; an unknown binding ends the program rather than
    // leave its calls out of the floor.
    void handler(std::vector<Step> &to, const VoSchema::Node &n, const Shape &s, bool childless) {
        const std::string &b = n.binding;
        if (b == "default") {
            to.push_back(log());
        } else if (b == "container") {
            container(to, n.target, childless);
        } else if (b == "override-afi") {
            // The entry is the target's parent. It is added first, then its key and the key's
            // namespace, and last the target by the container rule.
            const std::string entry = parent_of(n.target);
            const char *identity = s.tag == std::string("ipv4-unicast") ? "IPV4_UNICAST" : "IPV6_UNICAST";
            Step key = add(entry + "/afi-safi-name", Step::text_value, 0);
            key.c = identity;
            key.source = Step::own_source;
            key.wants_out = true;
            Step list = add(entry, Step::no_value, 1);
            list.source = Step::own_source;
            to.insert(to.end(), {list, key, {.kind = Step::key_ns, .a = YMAP_OC_RIB_BGP_TYPES_NS, .b = YMAP_MEMTAG_TYPES_NS}});
            container(to, n.target, childless);
        } else if (b == "list") {
            Step entry = add(n.target, Step::no_value, 1);
            entry.source = Step::source_if_deleted;
            to.insert(to.end(), {log(), {Step::is_delete}, entry, log()});
        } else if (b == "value" || b == "leaf-list" || b == "override-value") {
            // Only "value" passes 0 as multi; the other two pass 1.
            to.insert(to.end(), {log(), add(n.target, Step::own_value, b == "value" ? 0 : 1), log()});
        } else if (b == "unmapped") {
            to.insert(to.end(), {log(), log()});
        } else {
            die("no floor for binding " + b);
        }
    }

    Floor &f_;
    const VoSchema &schema_;
};

} // namespace

VoSchema::VoSchema(const std::string &handler_list) {
    std::ifstream in(handler_list);
    if (!in)
        die("cannot read " + handler_list);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string path, handler;
        Node n;
        // Lines with fewer than five fields are skipped; the handler name is read only to reach
        // the fields after it.
        if (!(f >> path >> n.kind >> handler >> n.binding >> n.target))
            continue;
        // A node joins its parent's kids only if the parent was listed earlier, and kids keep the
        // order of the list.
        const auto parent = nodes_.find(parent_of(path));
        if (parent != nodes_.end())
            parent->second.kids.push_back(path.substr(path.rfind('/') + 1));
        nodes_[path] = std::move(n);
    }
}

const VoSchema::Node &VoSchema::at(const std::string &path) const {
    const auto it = nodes_.find(path);
    if (it == nodes_.end())
        die("no native node " + path);
    return it->second;
}

Floor vo_floor(const Shape &tree, const VoSchema &schema) {
    Floor f;
    f.fair = Builder(f, schema).plan(tree, std::string("/") + tree.tag);
    // Folding comes first, as the bare floor is derived from the folded fair one.
    fold_logs(f.fair);
    f.bare = bare_of(f.fair);
    return f;
}

} // namespace bench
