// ocbgp-map ov: an OpenConfig request mapped to the native model, printed as
// a native tree or as the walk's adds.
#include <cstdio>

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
    // After a failure, the adds made before it, then the failure.
    if (out.walked(host, rc) && !opt.adds) {
        now_doing("printing the output");
        out.print([&](zel::TextOutput &text) { zel::print_native(host.out_root(), text); },
                  "the native tree does not fit the native schema");
    }
    return out.finish();
}

} // namespace ocbgp_map
