// ocbgp-map ov: an OpenConfig request mapped to the native model, printed as
// a native tree or as the walk's adds.
#include <cstdio>
#include <cstring>

#include "native_json.h"
#include "runner.h"
#include "ymap_oc_bgp_api.h"

namespace ocbgp_map {

namespace {

constexpr TopMember kRequestTop = {"OpenConfig request", "openconfig-rib-bgp", "bgp-rib", YMAP_OC_RIB_BGP_NS};

std::string json_or_null(const std::optional<std::string> &s) { return s ? json_string(*s) : "null"; }

// One --adds line: the add's arguments and its result.
std::string add_line(const zel::AddCall &a) {
    return "{\"path\": " + json_string(a.path) + ", \"ns\": " + json_or_null(a.ns) +
           ", \"value\": " + json_or_null(a.value) + ", \"src\": " + (a.src_node != nullptr ? "true" : "false") +
           ", \"multi\": " + std::to_string(a.multi) + ", \"flag\": " + std::to_string(a.add_flag) +
           ", \"rc\": " + std::to_string(a.result) + "}\n";
}

// The request node the walk was in when it failed.  It walks the members
// of a request in order, depth first, and marks each container and entry
// as it enters it and each leaf once its handler answered: the last node
// marked, or the next one where that is the node the walk named in the
// request's error tag (one it refused by its tag, or whose augment hook
// failed).  The root when it marked none.
const zel_map_node &where_the_walk_failed(const zel_map_node &root, const char *error_tag) {
    const zel_map_node *last = nullptr, *next = nullptr;
    const auto visit = [&last, &next](const auto &self, const zel_map_node &n) -> void {
        if ((n.map_flags & ZEL_NODE_MAPPED) != 0) {
            last = &n;
            next = nullptr;
        } else if (last != nullptr && next == nullptr) {
            next = &n;
        }
        for (uint32_t i = 0; n.children != nullptr && i < n.child_count; i++)
            self(self, n.children[i]);
    };
    visit(visit, root);
    if (next != nullptr && error_tag != nullptr && next->tag != nullptr && strcmp(next->tag, error_tag) == 0)
        return *next;
    return last != nullptr ? *last : root;
}

} // namespace

int run_ov(const Options &opt) {
    const std::unique_ptr<zel::OcModel> model = load_model();
    if (model == nullptr)
        return EXIT_FAILED;
    const std::unique_ptr<zel::JsonTree> request =
        read_input(opt.file, zel::JsonTree::Mode::request, kRequestTop, model->schema());
    if (request == nullptr)
        return EXIT_FAILED;
    zel_map_node &root = request->top()[0];

    zel::Host host(opt.kind);
    set_up_host(host, opt);
    host.set_request_tree(&root);
    host.multi_instance = zel::native_multi_instance;
    RunOutput out;
    if (opt.adds)
        host.script.on_add = [&out](const zel::AddCall &a) { out.put(add_line(a)); };
    now_doing("mapping");
    const uint32_t rc = ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), &root, host.out());
    const auto where = [&] {
        return request->pointer_of(where_the_walk_failed(root, host.request()->error_tag), &model->schema())
            .value_or("");
    };
    // After a failure, the adds made before it, then the failure.
    if (out.walked(host, rc, where) && !opt.adds) {
        now_doing("printing the output");
        out.print([&](zel::TextOutput &text) { zel::print_native(host.out_root(), text); },
                  "the native tree does not fit the native schema");
    }
    return out.finish();
}

} // namespace ocbgp_map
