// ocbgp-map vo: a native tree mapped to OpenConfig, printed typed and
// validated against the published model.
#include <cstdio>

#include "native_json.h"
#include "runner.h"
#include "ymap_oc_bgp_api.h"

namespace ocbgp_map {

namespace {

constexpr TopMember kNativeTop = {"native tree", "Norvane-Velanos-ipv4-bgp-oc-oper", "oc-bgp", YMAP_NATIVE_NS};

std::size_t validate_up_to(Validation v) {
    switch (v) {
    case Validation::always:
        return zel::OcModel::kAlwaysValidate;
    case Validation::never:
        return 0;
    case Validation::automatic:
        break;
    }
    return kValidateUpTo;
}

} // namespace

zel::OcModel::PrintOptions vo_print_options(const Options &opt) {
    return {opt.xml ? zel::OcModel::Format::xml : zel::OcModel::Format::json, validate_up_to(opt.validation),
            now_doing};
}

int run_vo(const Options &opt) {
    std::unique_ptr<zel::JsonTree> input =
        read_input(opt.file, zel::JsonTree::Mode::data_tree, kNativeTop, zel::native_schema());
    if (input == nullptr)
        return EXIT_FAILED;
    const std::unique_ptr<zel::OcModel> model = load_model();
    if (model == nullptr)
        return EXIT_FAILED;

    zel::Host host(ZEL_REQUEST_KIND_10);
    set_up_host(host, opt);
    RunOutput out;
    out.warn_when_mapped(unknown_member_warnings(opt.file, *input, kNativeTop));
    now_doing("mapping");
    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &input->top()[0], host.out());
    if (out.walked(host, rc) && out.kept_every_value(host)) {
        // The output tree holds its own copy of all it prints: the input goes
        // before typing and printing need their memory.
        input.reset();
        out.print([&](zel::TextOutput &text) { model->print(host.out_root(), vo_print_options(opt), text); },
                  "the OpenConfig tree does not fit the model");
    }
    return out.finish();
}

} // namespace ocbgp_map
