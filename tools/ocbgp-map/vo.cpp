// ocbgp-map vo: a native tree mapped to OpenConfig, printed typed and
// validated against the published model.
#include <cstdio>

#include "runner.h"
#include "ymap_oc_bgp.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

namespace ocbgp_map {

namespace {

constexpr TopMember kNativeTop = {"native tree", "Norvane-Velanos-ipv4-bgp-oc-oper", "oc-bgp", YMAP_NATIVE_NS};

} // namespace

int run_vo(const Options &opt) {
    const std::unique_ptr<zel::JsonTree> input = read_input(opt.file, zel::JsonTree::Mode::data_tree, kNativeTop);
    if (input == nullptr)
        return EXIT_FAILED;

    std::unique_ptr<zel::OcModel> model;
    try {
        model = std::make_unique<zel::OcModel>();
    } catch (const std::exception &e) {
        return fail(e.what());
    }

    zel::Host host(ZEL_REQUEST_KIND_10);
    set_up_host(host, opt);
    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &input->top()[0], host.out());
    if (const std::string failure = walk_failure(host, rc); !failure.empty())
        return fail(failure);

    try {
        const std::string text =
            model->print(host.out_root(), opt.xml ? zel::OcModel::Format::xml : zel::OcModel::Format::json);
        fputs(text.c_str(), stdout);
    } catch (const std::exception &e) {
        return fail(std::string("the OpenConfig tree does not fit the model: ") + e.what());
    }
    return fflush(stdout) == 0 ? EXIT_OK : fail("cannot write the output");
}

} // namespace ocbgp_map
