// zel::Host: the stand-in framework's state and the behaviour of each call.
#include <arpa/inet.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "zel_host.h"

namespace zel {

namespace {

// Newest Host still alive on this thread and head of a chain that runs through previous_. Being
// thread-local, it shows a thread only the Hosts built on that thread.
thread_local Host *t_current = nullptr;

// Shortens known namespace URIs so that call lines stay readable. An unlisted URI comes back as
// the caller's own pointer, so the result may live no longer than the argument.
const char *ns_name(const char *ns) {
    if (ns == nullptr)
        return "null";
    static const struct {
        const char *uri, *name;
    } known[] = {
        {"http://openconfig.net/yang/rib/bgp", "oc"},
        {"http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper", "native"},
        {"http://openconfig.net/yang/bgp-types", "oc-types"},
    };
    for (const auto &k : known)
        if (strcmp(ns, k.uri) == 0)
            return k.name;
    return ns;
}

// Tells a null node from a node without a tag, so a call line can name either one without reading
// through a null pointer.
const char *tag_of(const zel_map_node *n) {
    if (n == nullptr)
        return "null";
    return n->tag != nullptr ? n->tag : "(no tag)";
}

std::string str_or_null(const char *s) { return s != nullptr ? s : "null"; }

// A node without a tag matches nothing, not even an empty tag.
bool has_tag(const zel_map_node &n, std::string_view tag) { return n.tag != nullptr && n.tag == tag; }

} // namespace

// No count is stored, so each call walks the whole list.
std::size_t OutNode::Children::size() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        n++;
    return n;
}

// Counts i down while walking: at(2) passes two children and returns the third. An index at or
// past the size throws.
OutNode *OutNode::Children::at(std::size_t i) const {
    for (OutNode *c : *this)
        if (i-- == 0)
            return c;
    throw std::out_of_range("OutNode::Children::at");
}

// The list is a ring known only by its last node, whose next_ is the first child. Pushing A links
// A to itself; pushing B then gives B.next_ = A, A.next_ = B and last_ = B. The link lives in the
// child, so a node can be in one list only.
void OutNode::Children::push_back(OutNode *child) {
    // The first child must be read from last_->next_ here, before the following step overwrites
    // that link.
    child->next_ = last_ != nullptr ? last_->next_ : child;
    if (last_ != nullptr)
        last_->next_ = child;
    last_ = child;
}

Host::Host(uint32_t request_kind) {
    req_info_.request_kind = request_kind;
    request_.req_info = &req_info_;
    ctx_.framework = this;
    ctx_.request = &request_;
    // Log and trace handles name their Host: its address, tagged in the low bits.
    const auto self = reinterpret_cast<uintptr_t>(this);
    // The tags need the two low address bits to be clear, which the alignment of a class holding
    // pointers provides. A Host at 0x1000 gets the handles 0x1001, 0x1002 and 0x1003.
    ctx_.err_log = self | 1;
    ctx_.trc_log = self | 2;
    ctx_.trace_buf = self | 3;
    ctx_.trace_on = 1;
    // The root gets no tag and stands for no path step. Its address doubles as the framework's
    // output handle, which the add calls compare with their parent to recognise the output tree.
    root_ = nodes_.allocate(1);
    out_ = reinterpret_cast<zel_datatree *>(root_);
    previous_ = t_current;
    t_current = this;
}

// Unlinks this Host from its thread's chain, wherever it sits in it, so that
// Hosts held in optionals or containers may end in any order.
Host::~Host() {
    // Holds the address of the pointer to change, be it the head or some Host's previous_, so both
    // cases take the same code. With the chain C, B, A, ending B sets C's previous_ to A and
    // leaves C as the head.
    Host **link = &t_current;
    while (*link != nullptr && *link != this)
        link = &(*link)->previous_;
    // The walk stops at null when this Host is not in the chain of the running thread; then
    // nothing is changed.
    if (*link == this)
        *link = previous_;
}

Host *Host::current() { return t_current; }

// The handles are only compared, never decoded, so a stray handle cannot send
// a line into freed memory.
Host *Host::of_handle(uint64_t handle) {
    // An unknown handle falls back to the newest Host, which is null when the thread has none.
    for (Host *h = t_current; h != nullptr; h = h->previous_)
        if (handle == h->ctx_.err_log || handle == h->ctx_.trc_log ||
            handle == h->ctx_.trace_buf)
            return h;
    return t_current;
}

// Resetting add_count_ makes the numbers in script.add_results count from the next add. The output
// tree, the stacks, the current entries and the count of update_list calls all stay as they are.
void Host::clear_records() {
    add_count_ = 0;
    calls_.clear();
    adds_.clear();
    logs_.clear();
    trace_.clear();
}

// Callers ask this before formatting, so no line is built when nobody would take it.
bool Host::lists_calls() const { return recording || script.on_call != nullptr; }

// The hook runs after the line is stored, so with recording on it already finds its own line in
// calls_.
void Host::record(std::string line) {
    if (recording)
        calls_.push_back(line);
    if (script.on_call)
        script.on_call(*this, line);
}

// Equal names share one stored string, which lets nodes hold bare pointers that do not depend on
// the caller's buffer.
const char *Host::kept_name(std::string_view name) {
    auto it = names_.find(name); // before emplace, which would build a node each time
    if (it == names_.end())
        it = names_.emplace(name).first;
    return it->c_str();
}

// With a null parent the node is linked to nothing, and the caller has to keep the pointer, as
// detached_root does.
OutNode *Host::new_node(OutNode *parent, std::string_view tag) {
    OutNode *n = nodes_.allocate(1);
    n->rec.tag = kept_name(tag);
    if (parent != nullptr)
        parent->children.push_back(n);
    return n;
}

// Looks up without inserting, unlike detached_root, so asking about an input node does not create
// a tree for it.
const OutNode *Host::added_below(const zel_map_node *input) const {
    const auto it = detached_.find(input);
    return it != detached_.end() ? it->second : nullptr;
}

// Each element must be the parent of the next. The first is a root and adds no step, so a chain of
// the root alone gives an empty path. Root, a, then the second multi child b gives "/a/b[2]".
std::string data_path(std::span<const OutNode *const> chain) {
    std::string path;
    for (std::size_t i = 1; i < chain.size(); i++) {
        const OutNode &n = *chain[i];
        path.append("/").append(n.tag());
        if (!n.multi)
            continue;
        std::size_t index = 0;
        for (const OutNode *s : chain[i - 1]->children) {
            // Adds 1 for each multi sibling of the same tag up to and including n itself, which
            // makes the index start at 1.
            index += s->multi && s->tag() == n.tag();
            if (s == &n)
                break;
        }
        path.append("[").append(std::to_string(index)).append("]");
    }
    return path;
}

std::vector<std::string> Host::out_paths() const {
    std::vector<std::string> lines;
    // A lambda has no name for itself, so it is handed itself as an argument to recurse. Parents
    // are listed before their children.
    auto walk = [&](auto &self, const OutNode &n, const std::string &path) -> void {
        // A fresh counter map for each parent restarts the numbering there, in agreement with
        // data_path.
        std::map<std::string_view, int> index;
        for (const OutNode *c : n.children) {
            std::string p = path;
            p.append("/").append(c->tag());
            if (c->multi)
                p.append("[").append(std::to_string(++index[c->tag()])).append("]");
            lines.push_back(c->has_value() ? p + "=" + std::string(c->value()) : p);
            self(self, *c, p);
        }
    };
    walk(walk, *root_, "");
    return lines;
}

// ---- framework calls ----------------------------------------------------------

uint32_t Host::add_path(void *parent, const char *path, const char *ns, const char *value,
                        zel_map_node *src, zel_map_node **out, uint32_t multi,
                        uint32_t add_flag) {
    // The line is written before the tree changes, so an on_call hook sees the state from before
    // this add.
    if (lists_calls()) {
        std::string line = "add ";
        // An add below an input node is marked with that node's tag, for example "add @neighbor
        // state ns=oc value=null src=1 out=1 multi=0 flag=0".
        if (parent != out_)
            line += std::string("@") + tag_of(static_cast<zel_map_node *>(parent)) + " ";
        line += str_or_null(path) + " ns=" + ns_name(ns) + " value=" + str_or_null(value) +
                " src=" + (src ? "1" : "0") + " out=" + (out ? "1" : "0") +
                " multi=" + std::to_string(multi) + " flag=" + std::to_string(add_flag);
        record(std::move(line));
    }

    // The count rises on each add, scripted or not. An entry of 5 under key 3 makes the third add
    // return 5, build no node and leave *out untouched.
    const auto scripted = script.add_results.find(++add_count_);
    const uint32_t result = scripted != script.add_results.end() ? scripted->second : 0;
    if (result == 0 && path != nullptr) {
        OutNode *at = add_target(parent, path, multi != 0);
        // Each add sets the namespace anew; a null or empty one clears what an earlier add gave.
        at->rec.ns = ns != nullptr && *ns != '\0' ? kept_name(ns) : nullptr;
        // Selecting a leaf again (an expansion after a content match) keeps
        // the value it was given; another value takes its place, as asked,
        // but is noted.
        if (value != nullptr) {
            if (!at->has_value() || strcmp(at->rec.value, value) != 0) {
                // Must run before the value is replaced, because the note reads the old value from
                // the node.
                if (at->has_value() && !value_conflict_)
                    note_conflict(parent, *at, value);
                at->rec.value = keep(values_, value);
            }
            at->rec.node_flags |= ZEL_NODE_HAS_VALUE;
        }
        // Only a delete or remove is copied from src; with another operation or none, an earlier
        // one on this node is cleared. A null src leaves the operation alone.
        if (src != nullptr)
            at->operation = requests_delete(src) != 0 ? src->operation : ZEL_OP_NONE;
        // Hands out the record inside the tree's own node, so what the caller writes there changes
        // the output tree.
        if (out != nullptr && !script.add_gives_no_out_node)
            *out = &at->rec;
    }
    // Adds that returned an error are noted too, together with their result.
    if (recording || script.on_add)
        note_add(parent, path, ns, value, src, out != nullptr, multi, add_flag, result);
    return result;
}

namespace {

// The newest child of n of this tag; the newest of all first, where the
// entries of a list are added.
OutNode *newest_child(const OutNode &n, std::string_view tag) {
    // back() is null for a node without children. If the newest child has another tag, the scan
    // below keeps the last match: among x1, y, x2, z a search for x finds x2.
    OutNode *found = n.children.back();
    if (found != nullptr && found->tag() == tag)
        return found;
    found = nullptr;
    for (OutNode *c : n.children)
        if (c->tag() == tag)
            found = c;
    return found;
}

} // namespace

// Below an input node the path is a bare child name; that child lives in a
// tree of its own hung off the input node's address.
OutNode *Host::detached_root(const zel_map_node *input) {
    // The first use inserts a null entry, and the reference lets the new root be stored without a
    // second lookup. Later adds below the same address continue in that tree.
    auto &detached = detached_[input];
    if (detached == nullptr)
        detached = new_node(nullptr, tag_of(input));
    return detached;
}

// Walks the path step by step, reusing the newest child of each tag and creating what is missing.
// An empty path, or one of slashes alone, yields the starting root itself.
OutNode *Host::add_target(void *parent, const char *path, bool multi) {
    OutNode *at = add_root(parent);
    // A multi add makes anew the first step that reaches instance_end.
    const std::size_t length = strlen(path);
    std::size_t instance_end = SIZE_MAX; // no step
    // Offsets count from the start of path, leading slash included. In "/a/b/c" the steps end at
    // 2, 4 and 6: the full length 6 renews c, while 4 from multi_instance renews b. Paths not
    // starting at the output root do not consult multi_instance.
    if (multi)
        instance_end = parent == out_ && multi_instance ? multi_instance({path, length}) : length;
    const char *seg = path;
    while (*seg == '/')
        seg++;
    while (*seg != '\0') {
        const char *end = strchr(seg, '/');
        const std::string_view tag(seg, end ? end - seg : strlen(seg));
        const auto step_end = static_cast<std::size_t>((end ? end : path + length) - path);
        const bool fresh = step_end >= instance_end;
        // Every later step ends beyond this offset as well, so it is cleared to keep them from
        // being forced anew.
        if (fresh)
            instance_end = SIZE_MAX;
        OutNode *found = fresh ? nullptr : newest_child(*at, tag);
        if (found == nullptr) {
            found = new_node(at, tag);
            // Only the renewed step is marked as multi, and that mark is what gives it an index in
            // the paths.
            found->multi = fresh;
        }
        at = found;
        if (end == nullptr)
            break;
        seg = end + 1;
    }
    return at;
}

namespace {

// Appends the nodes from `from` down to `to`; false, appending nothing, when
// `to` is not in from's tree.
bool chain_to(const OutNode &from, const OutNode *to, std::vector<const OutNode *> &chain) {
    chain.push_back(&from);
    if (&from == to)
        return true;
    for (const OutNode *c : from.children)
        if (chain_to(*c, to, chain))
            return true;
    // Takes back the push of a branch that lacks the target, so a successful search leaves only
    // the direct line of nodes.
    chain.pop_back();
    return false;
}

} // namespace

// Only the first is noted, so the tree is searched for the node's chain once
// at most.
void Host::note_conflict(void *parent, const OutNode &at, const char *offered) {
    // The same root add_target started from, so the node is found below it.
    const OutNode &root = *add_root(parent);
    std::vector<const OutNode *> chain;
    chain_to(root, &at, chain);
    std::string path;
    // data_path leaves out the first node of the chain. For a tree hung off an input node that
    // root's tag is put back, so that the path tells which node it belongs to.
    if (&root != root_)
        path.append("/").append(root.tag());
    path.append(data_path(chain));
    value_conflict_ = ValueConflict{std::move(path), std::string(at.value()), offered};
}

// A null path is noted as the text "null", while a null ns or value leaves its field at the
// default. The source node is noted by address, so later changes to it show through.
void Host::note_add(void *parent, const char *path, const char *ns, const char *value,
                    zel_map_node *src, bool wants_out_node, uint32_t multi, uint32_t add_flag,
                    uint32_t result) {
    AddCall call;
    call.parent = parent;
    call.path = str_or_null(path);
    if (ns != nullptr)
        call.ns = ns;
    if (value != nullptr)
        call.value = value;
    call.src_node = src;
    call.wants_out_node = wants_out_node;
    call.multi = multi;
    call.add_flag = add_flag;
    call.result = result;
    // The hook comes first because the move below empties the call's strings.
    if (script.on_add)
        script.on_add(call);
    if (recording)
        adds_.push_back(std::move(call));
}

// Null matches nothing, not even another null.
int Host::match(const char *a, const char *b) {
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// The top of this stack tells update_list which entry is current, so a list entry has to be pushed
// before its list is announced.
uint32_t Host::hier_push(zel_map_node *node, uint32_t kind) {
    if (lists_calls())
        record(std::string("hier+ ") + tag_of(node) + " " + std::to_string(kind));
    hierarchy_.push_back({node, kind});
    return 0;
}

// A pop for the wrong node is counted as a mismatch but still removes the top, which keeps the
// depth in step with the calls. On an empty stack it is counted and nothing is removed.
uint32_t Host::hier_pop(zel_map_node *node) {
    const bool top = !hierarchy_.empty() && hierarchy_.back().node == node;
    if (lists_calls())
        record(std::string("hier- ") + tag_of(node) + (top ? "" : " MISMATCH"));
    if (!top)
        hierarchy_mismatches_++;
    if (!hierarchy_.empty())
        hierarchy_.pop_back();
    return 0;
}

uint32_t Host::update_list(const char *path) {
    if (lists_calls())
        record("list " + str_or_null(path));
    // Numbers the calls from 1 over the Host's whole life, since clear_records does not reset this
    // count.
    const auto scripted = script.update_list_results.find(++update_list_calls_);
    const uint32_t rc = scripted != script.update_list_results.end() ? scripted->second : 0;
    // A scripted error returns before the list is recorded or its current entry changes.
    if (rc != 0)
        return rc;
    if (recording)
        current_lists_.push_back(str_or_null(path));
    // A list announced while it is only being expanded has no entry on top:
    // its current entry stays what it was.
    if (path != nullptr && !hierarchy_.empty() && hierarchy_.back().kind == ZEL_HIER_LIST)
        current_entries_.insert_or_assign(std::string(path), hierarchy_.back().node);
    return rc;
}

// The path must be spelled as it was given to update_list. Popping the hierarchy does not remove
// the entry, so the last one announced stays current until another replaces it.
const zel_map_node *Host::current_entry(std::string_view list_path) const {
    const auto it = current_entries_.find(list_path);
    return it != current_entries_.end() ? it->second : nullptr;
}

namespace {

// The operation field counts only when the flag says it was set.
bool has_operation(const zel_map_node *node, int32_t op1, int32_t op2) {
    return node != nullptr && (node->node_flags & ZEL_NODE_HAS_OPERATION) != 0 &&
           (node->operation == op1 || node->operation == op2);
}

} // namespace

int Host::requests_add(const zel_map_node *node) {
    return has_operation(node, ZEL_OP_CREATE, ZEL_OP_MERGE);
}

int Host::requests_delete(const zel_map_node *node) {
    return has_operation(node, ZEL_OP_DELETE, ZEL_OP_REMOVE);
}

// The script can turn further nodes into adds by their address, but cannot take the answer away
// from a node that requests one. is_delete works the same way.
int Host::is_add(zel_map_node *node) {
    if (lists_calls())
        record(std::string("is_add ") + tag_of(node));
    return script.added_nodes.count(node) != 0 || requests_add(node);
}

int Host::is_delete(zel_map_node *node) {
    if (lists_calls())
        record(std::string("is_delete ") + tag_of(node));
    return script.deleted_nodes.count(node) != 0 || requests_delete(node);
}

// Only the pointer to the entries is stored, so the array must outlive its place on the stack.
uint32_t Host::itree_push(zel_map_node *entries, uint32_t count, zel_itree_callback cb) {
    if (lists_calls())
        record("itree+ " + std::to_string(count));
    itree_.push_back({entries, count, cb});
    return 0;
}

uint32_t Host::itree_pop() {
    if (lists_calls())
        record("itree-");
    // An empty stack is an error here, whereas hier_pop returns 0 even then.
    if (itree_.empty())
        return 1;
    itree_.pop_back();
    return 0;
}

// Hands out the stacked record itself rather than a copy, so it must not be used once that record
// is popped. An empty stack gives null and 1, while itree_peak_level reports 0 for it.
uint32_t Host::itree_peak(zel_itree_rec **rec) {
    if (lists_calls())
        record("itree_peak");
    *rec = itree_.empty() ? nullptr : &itree_.back();
    return itree_.empty() ? 1 : 0;
}

// Level 1 is the record pushed first: the outermost list being expanded.
uint32_t Host::itree_peak_level(uint32_t level, zel_itree_rec **rec) {
    if (lists_calls())
        record("itree_peak_level " + std::to_string(level));
    // A scripted answer replaces both the record and the result, whatever the stack holds.
    if (script.peak_level) {
        *rec = script.peak_level->rec;
        return script.peak_level->result;
    }
    // Nothing being expanded is no error; a level the stack lacks is.
    if (itree_.empty()) {
        *rec = nullptr;
        return 0;
    }
    // With two records, levels 1 and 2 give itree_[0] and itree_[1], while 0 and 3 give null and
    // 1. Testing for 0 also keeps level - 1 from wrapping.
    if (level == 0 || level > itree_.size()) {
        *rec = nullptr;
        return 1;
    }
    *rec = &itree_[level - 1];
    return 0;
}

uint32_t Host::itree_size() { return static_cast<uint32_t>(itree_.size()); }

uint32_t Host::check_leafref(const char *list_path, const char *container, const char *key,
                             zel_map_node *) {
    if (lists_calls())
        record("leafref " + str_or_null(list_path) + " " + str_or_null(container) + " " +
               str_or_null(key));
    // The script's key joins the three arguments with bars and spells a null as "null": "/a", "b"
    // and null make "/a|b|null". A combination not scripted returns 0.
    const auto it = script.leafref_results.find(str_or_null(list_path) + "|" +
                                                str_or_null(container) + "|" + str_or_null(key));
    return it != script.leafref_results.end() ? it->second : 0;
}

uint32_t Host::get_node_info(const char *path, const char *leaf, const char **value) {
    if (lists_calls())
        record("node_info " + str_or_null(path) + " " + str_or_null(leaf));
    const auto it = script.node_info.find(str_or_null(path) + "|" + str_or_null(leaf));
    // The request tree is consulted only when the script has no entry. *value is left untouched if
    // no value is found, and the result is 0 either way, so the caller must set *value beforehand.
    if (it == script.node_info.end()) {
        const zel_map_node *at = path != nullptr && leaf != nullptr ? request_node(path) : nullptr;
        // The empty list path makes this step take the first child of that tag, without regard to
        // current entries.
        const zel_map_node *found = at != nullptr ? request_step(*at, leaf, {}) : nullptr;
        if (found != nullptr && (found->node_flags & ZEL_NODE_HAS_VALUE) != 0)
            *value = found->value;
        return 0;
    }
    // The pointer leads into the script's own string and holds only while that entry is unchanged.
    if (it->second.value)
        *value = it->second.value->c_str();
    return it->second.result;
}

// The request node at an absolute schema path without keys, whose first step
// names the root.
const zel_map_node *Host::request_node(std::string_view path) const {
    if (request_tree_ == nullptr || !path.starts_with('/'))
        return nullptr;
    // min turns the "not found" position into the path's end, so "/a" gives a root_end of 2 and
    // the root tag "a".
    const std::size_t root_end = std::min(path.find('/', 1), path.size());
    if (!has_tag(*request_tree_, path.substr(1, root_end - 1)))
        return nullptr;
    const zel_map_node *at = request_tree_;
    // For "/a/b/c" the steps are "b" with the prefix "/a/b", then "c" with "/a/b/c". The prefix is
    // the key under which update_list stored a current entry. A step that finds no child ends the
    // walk with null.
    for (std::size_t end = root_end; at != nullptr && end < path.size();) {
        const std::size_t from = end + 1;
        end = std::min(path.find('/', from), path.size());
        at = request_step(*at, path.substr(from, end - from), path.substr(0, end));
    }
    return at;
}

// The child of parent a step to tag takes: the list's current entry when it
// is one of parent's children, else the first child of that tag.  An entry
// of another parent's list is no current entry here.
const zel_map_node *Host::request_step(const zel_map_node &parent, std::string_view tag,
                                       std::string_view list_path) const {
    if (parent.children == nullptr)
        return nullptr;
    const zel_map_node *first = parent.children, *last = first + parent.child_count;
    const zel_map_node *current = list_path.empty() ? nullptr : current_entry(list_path);
    const std::less<const zel_map_node *> before; // a total order, also across arrays
    // The tag is tested last, so the current entry is read only once its address is known to lie
    // among this parent's children.
    if (current != nullptr && !before(current, first) && before(current, last) && has_tag(*current, tag))
        return current;
    const auto it = std::find_if(first, last, [tag](const zel_map_node &n) { return has_tag(n, tag); });
    return it != last ? it : nullptr;
}

uint32_t Host::validate_ns(zel_map_node *node, const char *ns, uint32_t flags) {
    if (lists_calls())
        record(std::string("validate_ns ") + tag_of(node) + " " + ns_name(ns) + " " +
               std::to_string(flags));
    // A scripted result wins over the node's own namespace, even when it is 0.
    if (script.validate_ns_result)
        return *script.validate_ns_result;
    if (node == nullptr || node->value_ns == nullptr)
        return 0;
    // match returns 1 for equality, so it is turned round to give 0 for success. A null ns fails
    // against a node that has a value_ns.
    return match(node->value_ns, ns) ? 0 : 1;
}

uint32_t Host::output_add(zel_map_node *node, zel_datatree *) {
    if (lists_calls())
        record(std::string("output+ ") + tag_of(node));
    output_list_.push_back(node);
    // The counter is cut to eight bits: 255 with a growth of 1 becomes 0. output_remove does not
    // lower it.
    request_.output_list_counter = static_cast<uint8_t>(request_.output_list_counter +
                                                        script.output_list_growth);
    return 0;
}

uint32_t Host::output_remove(zel_map_node *node, zel_datatree *) {
    if (lists_calls())
        record(std::string("output- ") + tag_of(node));
    // Searches from the back, so of several additions of one node only the latest is removed.
    const auto it = std::find(output_list_.rbegin(), output_list_.rend(), node);
    // A reverse iterator's base lies one past its element, hence the step by next before base.
    if (it != output_list_.rend())
        output_list_.erase(std::next(it).base());
    return 0;
}

// The copy belongs to strdups_ and the caller must not free it. The tag appears only in the call
// line.
char *Host::strdup_tagged(const char *s, const char *tag) {
    if (lists_calls())
        record("strdup " + str_or_null(s) + " " + str_or_null(tag));
    if (s == nullptr || script.strdup_fails)
        return nullptr;
    return strdups_.emplace_back(s).data();
}

int Host::should_log(uint32_t) { return script.should_log ? 1 : 0; }

uint32_t Host::next_trace_index() { return ++trace_index_; }

// A line with another Host's handle is still kept here, but its own flag is false.
void Host::log(uint64_t handle, const uint32_t *word, const std::string &text) {
    const bool own = handle == ctx_.err_log || handle == ctx_.trc_log;
    logs_.push_back({handle == ctx_.err_log, text, word, own});
    if (logs_to_stderr)
        echo(text);
}

void Host::bktrace(uint64_t flags, const std::string &line) {
    bktrace(ctx_.trace_buf, flags, line);
}

void Host::bktrace(uint64_t trace_buf, uint64_t flags, const std::string &line) {
    trace_.push_back({flags, line, trace_buf == ctx_.trace_buf});
    if (logs_to_stderr)
        echo(line);
}

void Host::echo(const std::string &line) {
    // Clearing errno first keeps a value left by an earlier call from being taken for this write's
    // error. EIO is used when the failed write sets none, and only the first failure is kept.
    errno = 0;
    if (fprintf(stderr, "%s\n", line.c_str()) < 0 && echo_error_ == 0)
        echo_error_ = errno != 0 ? errno : EIO;
}

int Host::getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                      struct addrinfo **res) {
    // "0x", at most eight hex digits of a 32-bit unsigned and the terminator take 11 bytes.
    char flags[16];
    snprintf(flags, sizeof flags, "0x%x", hints ? static_cast<unsigned>(hints->ai_flags) : 0u);
    if (lists_calls())
        record("getaddrinfo " + str_or_null(node) + " flags=" + flags +
               " family=" + std::to_string(hints ? hints->ai_family : 0));
    // A zone ("%eth0", which inet:ip-address allows of either family) names
    // an interface of the address's own host, which this machine need not
    // have; the C library refuses an IPv4 address with one, and an IPv6 one
    // whose interface it lacks.  The family is the address's before it.
    if (const char *zone = node != nullptr ? std::strchr(node, '%') : nullptr) {
        // Copies the part before the percent sign: "fe80::1%eth0" becomes "fe80::1".
        const std::string address(node, zone);
        // Scratch space large enough for either family; only the success of the parse matters.
        // Text that is no address keeps its percent sign and goes to the call below unchanged.
        in6_addr binary{};
        if (inet_pton(AF_INET, address.c_str(), &binary) == 1 || inet_pton(AF_INET6, address.c_str(), &binary) == 1)
            return ::getaddrinfo(address.c_str(), service, hints, res);
    }
    return ::getaddrinfo(node, service, hints, res);
}

void Host::freeaddrinfo(struct addrinfo *res) {
    ::freeaddrinfo(res); // first: the record may run out of memory
    // Counted whether or not calls are listed, and before the record, so a record that throws does
    // not lose the count.
    frees_++;
    if (lists_calls())
        record("freeaddrinfo");
}

} // namespace zel
