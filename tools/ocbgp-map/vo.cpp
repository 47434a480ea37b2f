// ocbgp-map vo: a native tree mapped to OpenConfig, printed typed and
// validated against the published model.
#include <cstdio>

#include "native_json.h"
#include "runner.h"
#include "ymap_oc_bgp.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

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
    // The next hop of either address family maps to one OpenConfig leaf:
    // the last given is the one the walk means.
    host.takes_last_value = zel::native_shared_target;
    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &input->top()[0], host.out());
    if (const std::string failure = walk_failure(host, rc); !failure.empty())
        return fail(failure);
    // The tree would print the last of two values: the first is lost.
    if (const auto &conflict = host.value_conflict())
        return fail(conflict->path + ": a second value \"" + zel::elide(conflict->offered) +
                    "\" for a leaf that holds \"" + zel::elide(conflict->held) + "\"");
    // The output tree holds its own copy of all it prints: the input goes
    // before typing and printing need their memory.
    input.reset();

    zel::TextOutput out(stdout);
    const zel::OcModel::PrintOptions print = {opt.xml ? zel::OcModel::Format::xml : zel::OcModel::Format::json,
                                              validate_up_to(opt.validation)};
    return print_document(
        out, [&] { model->print(host.out_root(), print, out); }, "the OpenConfig tree does not fit the model");
}

} // namespace ocbgp_map
