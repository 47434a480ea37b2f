// The stand-in host: a small, real implementation of the ZEL framework and
// platform calls of zel_map.h, for the runner, tests, benchmarks and fuzzers.
//
// A Host owns one mapping context with its request, the output tree built
// from the library's adds, the node hierarchy, the output list, the input-tree
// stack and the log and trace sinks; it answers get_node_info from the
// request (input) tree it is given, at the list entries the walk made current.  Calls that carry ctx reach the Host
// through ctx->framework, log and trace lines through their handle; the rest
// (request-operation tests, strdup, trace index) reach the Host current on
// the calling thread, which is the one constructed last on it and not yet gone.
//
// Recording: host calls but matching, logging and tracing are appended to
// calls() as one line of text each, so
// tests compare call sequences as tables of strings.  Scripted answers change
// what individual calls return.
//
// NullHost: while one lives on a thread, every call made on that thread
// returns at once, Hosts or not: the library's own cost, measured apart from
// any host's.
#ifndef ZEL_HOST_H
#define ZEL_HOST_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arena.h"
#include "zel_map.h"

namespace zel {

// One add of zel_map_datatree_add_path_flagged, as made.  A null path is
// kept as the text "null"; an unset ns or value was passed as null.
struct AddCall {
    const void *parent = nullptr;
    std::string path;
    std::optional<std::string> ns;
    std::optional<std::string> value;
    const zel_map_node *src_node = nullptr;
    bool wants_out_node = false;
    uint32_t multi = 0;
    uint32_t add_flag = 0;
    uint32_t result = 0;
};

// One line of the filtered log.
struct LogLine {
    bool error = false; // err_log handle (else trc_log)
    std::string text;   // formatted, "%p" replaced by the ctx pointer
    const uint32_t *filter_word = nullptr;
    bool own_handle = true; // the handle was this Host's err_log or trc_log
};

// One line written to the trace buffer.
struct TraceLine {
    uint64_t flags = 0;
    std::string line;
    bool own_handle = true; // the buffer handle was this Host's trace_buf
};

// A node of an output tree.  rec is the node as the library is handed it:
// its tag, value and namespace point at the Host's copies (one copy of each
// tag and namespace; a null value: none, and the value bit set with one), and
// what the library writes there stays.  Children are kept in insertion order;
// addresses stay valid for the Host's life.
struct OutNode {
    // A node's children: a ring through their `next`, held at the newest, so
    // that appending and finding the newest take no memory of their own.
    // size() and at() count their way along.
    class Children {
      public:
        class iterator {
          public:
            using value_type = OutNode *;
            using difference_type = std::ptrdiff_t;
            using iterator_category = std::input_iterator_tag; // it yields pointers, not references
            using iterator_concept = std::forward_iterator_tag;
            iterator() = default;
            iterator(OutNode *at, OutNode *last) : at_(at), last_(last) {}
            OutNode *operator*() const { return at_; }
            iterator &operator++() {
                at_ = at_ == last_ ? nullptr : at_->next_;
                return *this;
            }
            iterator operator++(int) {
                iterator was = *this;
                ++*this;
                return was;
            }
            bool operator==(const iterator &o) const { return at_ == o.at_; }

          private:
            OutNode *at_ = nullptr, *last_ = nullptr;
        };

        iterator begin() const { return {last_ != nullptr ? last_->next_ : nullptr, last_}; }
        iterator end() const { return {}; }
        bool empty() const { return last_ == nullptr; }
        OutNode *back() const { return last_; }
        std::size_t size() const;
        // Throws std::out_of_range past the last.
        OutNode *at(std::size_t i) const;
        OutNode *operator[](std::size_t i) const { return at(i); }
        // Links a node that is no one's child yet.
        void push_back(OutNode *child);

      private:
        OutNode *last_ = nullptr;
    };

    zel_map_node rec{};
    Children children;
    bool multi = false; // a list entry or leaf-list member
    // ZEL_OP_DELETE or ZEL_OP_REMOVE when the last add with a source node
    // passed one being deleted so; else ZEL_OP_NONE.
    int32_t operation = ZEL_OP_NONE;

    // Views of rec's C strings; empty for none.
    std::string_view tag() const { return rec.tag != nullptr ? rec.tag : ""; }
    std::string_view ns() const { return rec.ns != nullptr ? rec.ns : ""; }
    bool has_value() const { return rec.value != nullptr; }
    std::string_view value() const { return has_value() ? rec.value : ""; }

  private:
    OutNode *next_ = nullptr; // the next sibling, the first after the newest
};

// The data path of chain.back(), chain holding the nodes from the root of
// its tree down to it; list entries and leaf-list values are numbered from 1
// among the instances of their tag under their parent.
std::string data_path(std::span<const OutNode *const> chain);

// An add that gave a node a value other than the one it held: the tree has
// lost the first, and a runner refuses to print it.
struct ValueConflict {
    std::string path;          // data_path() of the node; below an input node, from its tag
    std::string held, offered; // the value the node held, the one the add gave
};

// What a host call answers when it ran out of memory, a code of no other
// failure: the call did nothing, and Host::out_of_memory() says so.
inline constexpr uint32_t kHostOutOfMemory = 0xe0000c00u;

class Host;

struct Script {
    // zel_map_datatree_add_path_flagged: result of the n-th add (1-based);
    // an add not listed succeeds.
    std::map<int, uint32_t> add_results;
    // Hand back no out_node even on success.
    bool add_gives_no_out_node = false;
    // zel_map_is_request_delete / _add: answer non-zero for these nodes;
    // otherwise the answer follows node->operation.
    std::set<const zel_map_node *> deleted_nodes;
    std::set<const zel_map_node *> added_nodes;
    // zel_strdup returns null.
    bool strdup_fails = false;
    // zel_map_validate_data_ns result; unset: compare node->value_ns.
    std::optional<uint32_t> validate_ns_result;
    // zel_map_get_node_info answers, keyed by "path|leaf": result and value;
    // an unlisted question is answered from the request tree.
    struct NodeInfo {
        uint32_t result = 0;
        std::optional<std::string> value;
    };
    std::map<std::string, NodeInfo> node_info;
    // zel_map_util_itree_stack_peak_level: result and record; unset: the
    // real stack, where level 1 is the record pushed first (the outermost
    // list being expanded) and an empty stack answers 0 without a record.
    struct PeakLevel {
        uint32_t result = 0;
        zel_itree_rec *rec = nullptr;
    };
    std::optional<PeakLevel> peak_level;
    // zel_map_update_current_list_node result, by call number (1-based).
    std::map<int, uint32_t> update_list_results;
    // How much zel_add_to_output_list_ctx grows output_list_counter.
    uint8_t output_list_growth = 1;
    // zel_debug_should_log answer.
    bool should_log = true;
    // zel_map_check_oc_leafref results, keyed "list_path|container|key";
    // unlisted checks pass.
    std::map<std::string, uint32_t> leafref_results;
    // Called with each call line once it is listed, recording or not, before
    // the call acts: lets a test do what the framework would inside that
    // call, e.g. push an input record while a list node is made current.
    // Calls the hook makes reach it again.
    std::function<void(Host &, const std::string &line)> on_call;
    // Called with each add once it has acted (result decided, tree built),
    // recording or not.
    std::function<void(const AddCall &)> on_add;
};

class Host {
  public:
    // A new Host has trace_on set, so that tests see trace lines.
    explicit Host(uint32_t request_kind = ZEL_REQUEST_KIND_10);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    zel_map_ctx *ctx() { return &ctx_; }
    zel_map_request *request() { return &request_; }
    const zel_map_request *request() const { return &request_; }
    zel_datatree *out() { return out_; }

    // The request (input) tree get_node_info answers from when no answer is
    // scripted; null: none.  It must outlive its use here.
    void set_request_tree(const zel_map_node *root) { request_tree_ = root; }

    Script script;

    // Recording.
    // Off: no calls() lines are built, no adds() or current_lists() kept;
    // sinks still fill.
    bool recording = true;
    bool logs_to_stderr = false;      // echo log and trace lines on stderr
    // The errno of the first echo on stderr that failed; 0: none failed.
    int echo_error() const { return echo_error_; }
    // Whether a call ran out of memory (and answered so) since the Host was
    // made.
    bool out_of_memory() const { return out_of_memory_; }
    void note_out_of_memory() { out_of_memory_ = true; }
    const std::vector<std::string> &calls() const { return calls_; }
    const std::vector<AddCall> &adds() const { return adds_; }
    const std::vector<LogLine> &logs() const { return logs_; }
    const std::vector<TraceLine> &trace() const { return trace_; }
    void clear_records();

    // Output tree.
    // The length of the prefix of an absolute add path that names the node a
    // multi add makes a new instance of: the innermost list or leaf-list on
    // the path, which only the schema knows (a runner that has it sets
    // this).  Unset, or for adds below input nodes, the last step: right
    // wherever an entry is added by its own path.
    std::function<std::size_t(std::string_view path)> multi_instance;
    const OutNode &out_root() const { return *root_; }
    // The first add that replaced a node's value by another (the node takes
    // the new one, as the add asked); none when every value added stands.
    // An add of the value held, or of none, replaces nothing, and a multi
    // add makes a node of its own.
    const std::optional<ValueConflict> &value_conflict() const { return value_conflict_; }
    // Every node of the output tree as "path[=value]" lines, pre-order; list
    // entries are numbered "path[1]", "path[2]" under their parent.
    std::vector<std::string> out_paths() const;

    // State the library leaves behind.
    std::size_t hierarchy_depth() const { return hierarchy_.size(); }
    // Pops of a node that was not on top (or of an empty hierarchy).
    std::size_t hierarchy_mismatches() const { return hierarchy_mismatches_; }
    std::size_t itree_depth() const { return itree_.size(); }
    // The list paths announced successfully, in order; recorded.
    const std::vector<std::string> &current_lists() const { return current_lists_; }
    // The current entry of a list, by the path it was announced with: the
    // ZEL_HIER_LIST node on top of the hierarchy when it was last announced
    // successfully; null when there was none.
    const zel_map_node *current_entry(std::string_view list_path) const;
    std::size_t output_list_size() const { return output_list_.size(); }
    std::size_t strdup_count() const { return strdups_.size(); }
    uint32_t trace_index() const { return trace_index_; }
    int freeaddrinfo_count() const { return frees_; }

    // Children added below an input node (parent tagged as that node); null
    // when none was added.
    const OutNode *added_below(const zel_map_node *input) const;

    // The Host current on this thread (null when none).  Hosts may end in
    // any order; each must end on the thread that made it.
    static Host *current();
    // The live Host of this thread whose log or trace handle this is; a
    // handle of none of them gives the current Host.
    static Host *of_handle(uint64_t handle);

    // ---- the framework and platform calls, reached from zel_map.h ------
    uint32_t add_path(void *parent, const char *path, const char *ns, const char *value,
                      zel_map_node *src, zel_map_node **out, uint32_t multi, uint32_t add_flag);
    int match(const char *a, const char *b);
    uint32_t hier_push(zel_map_node *node, uint32_t kind);
    uint32_t hier_pop(zel_map_node *node);
    uint32_t update_list(const char *path);
    int is_add(zel_map_node *node);
    int is_delete(zel_map_node *node);
    uint32_t itree_push(zel_map_node *entries, uint32_t count, zel_itree_callback cb);
    uint32_t itree_pop();
    uint32_t itree_peak(zel_itree_rec **rec);
    uint32_t itree_peak_level(uint32_t level, zel_itree_rec **rec);
    uint32_t itree_size(); // not recorded
    uint32_t check_leafref(const char *list_path, const char *container, const char *key,
                           zel_map_node *list_node);
    uint32_t get_node_info(const char *path, const char *leaf, const char **value);
    uint32_t validate_ns(zel_map_node *node, const char *ns, uint32_t flags);
    uint32_t output_add(zel_map_node *node, zel_datatree *out);
    uint32_t output_remove(zel_map_node *node, zel_datatree *out);
    char *strdup_tagged(const char *s, const char *tag);
    int should_log(uint32_t level);
    uint32_t next_trace_index();
    void log(uint64_t handle, const uint32_t *word, const std::string &text);
    void bktrace(uint64_t flags, const std::string &line);
    void bktrace(uint64_t trace_buf, uint64_t flags, const std::string &line);
    // A log or trace line on stderr; the first failure is kept.
    void echo(const std::string &line);
    // The answers of is_add and is_delete that follow the node's own edit
    // operation; also used when no Host is current.
    static int requests_add(const zel_map_node *node);
    static int requests_delete(const zel_map_node *node);
    int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                    struct addrinfo **res);
    void freeaddrinfo(struct addrinfo *res);

  private:
    // Whether call lines are wanted at all: building them is most of a
    // call's cost.
    bool lists_calls() const;
    void record(std::string line);
    OutNode *new_node(OutNode *parent, std::string_view tag);
    // The Host's one copy of a tag or namespace.
    const char *kept_name(std::string_view name);
    // The tree an add below parent goes to: the output tree, or the one
    // hung off an input node, made when new.
    OutNode *add_root(void *parent) {
        return parent == out_ ? root_ : detached_root(static_cast<const zel_map_node *>(parent));
    }
    OutNode *detached_root(const zel_map_node *input);
    // The node an add of path below parent lands on, made as needed.
    OutNode *add_target(void *parent, const char *path, bool multi);
    void note_conflict(void *parent, const OutNode &at, const char *offered);
    void note_add(void *parent, const char *path, const char *ns, const char *value,
                  zel_map_node *src, bool wants_out_node, uint32_t multi, uint32_t add_flag,
                  uint32_t result);
    const zel_map_node *request_node(std::string_view path) const;
    const zel_map_node *request_step(const zel_map_node &parent, std::string_view tag,
                                     std::string_view list_path) const;

    zel_map_req_info req_info_{};
    zel_map_request request_{};
    zel_map_ctx ctx_{};
    zel_datatree *out_ = nullptr;
    Arena<OutNode> nodes_;
    Arena<char> values_;                       // what OutNode values point at
    std::set<std::string, std::less<>> names_; // tags and namespaces
    OutNode *root_ = nullptr;
    Host *previous_ = nullptr;

    std::vector<std::string> calls_;
    std::vector<AddCall> adds_;
    std::vector<LogLine> logs_;
    std::vector<TraceLine> trace_;
    struct HierarchyEntry {
        const zel_map_node *node;
        uint32_t kind;
    };
    std::vector<HierarchyEntry> hierarchy_;
    std::size_t hierarchy_mismatches_ = 0;
    std::vector<std::string> current_lists_;
    std::map<std::string, const zel_map_node *, std::less<>> current_entries_;
    const zel_map_node *request_tree_ = nullptr;
    std::vector<const zel_map_node *> output_list_;
    std::deque<zel_itree_rec> itree_; // peaked records stay valid across pushes
    std::map<const zel_map_node *, OutNode *> detached_; // adds below input nodes
    std::optional<ValueConflict> value_conflict_;
    std::deque<std::string> strdups_;
    uint32_t trace_index_ = 0;
    int echo_error_ = 0;
    bool out_of_memory_ = false;
    int add_count_ = 0; // since the last clear_records(), for add_results
    int update_list_calls_ = 0;
    int frees_ = 0;
};

// A host whose calls do nothing: each returns 0 (or nothing) at once, but
// zel_map_do_these_match, which compares, zel_debug_should_log, which says
// 0, and getaddrinfo_velanos, which fails (EAI_NONAME, no result).  Out
// parameters of the input-tree stack are set to null; no out_node is handed
// back.  Its context has trace_on 0.  Scopes nest; each must end on the
// thread that made it.
class NullHost {
  public:
    explicit NullHost(uint32_t request_kind = ZEL_REQUEST_KIND_10);
    ~NullHost();
    NullHost(const NullHost &) = delete;
    NullHost &operator=(const NullHost &) = delete;

    zel_map_ctx *ctx() { return &ctx_; }
    zel_map_request *request() { return &request_; }
    // Never read: only its address is handed around.
    zel_datatree *out() { return reinterpret_cast<zel_datatree *>(&out_); }

    // Whether a NullHost lives on this thread.
    static bool active();

  private:
    zel_map_req_info req_info_{};
    zel_map_request request_{};
    zel_map_ctx ctx_{};
    char out_ = 0;
};

} // namespace zel

#endif // ZEL_HOST_H
