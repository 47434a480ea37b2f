// ocbgp-map: runs the mapping library on the stand-in host.
//
// Until the native walk lands, `vo` maps the two native AFI containers
// (handed no children) through their handlers and prints the OpenConfig
// paths that result, one per line.
#include <cstdio>
#include <cstring>

#include "zel_host.h"

extern "C" {
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
    zel_map_ctx *, zel_map_node *, uint32_t, zel_datatree *);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
    zel_map_ctx *, zel_map_node *, uint32_t, zel_datatree *);
}

namespace {

int usage() {
    fprintf(stderr, "usage: ocbgp-map vo [--trace]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || strcmp(argv[1], "vo") != 0)
        return usage();
    const bool trace = argc > 2 && strcmp(argv[2], "--trace") == 0;

    zel::Host host;
    host.ctx()->trace_on = trace ? 1 : 0;
    host.logs_to_stderr = trace;
    zel_map_node afi[2] = {};
    afi[0].tag = "ipv4-unicast";
    afi[1].tag = "ipv6-unicast";
    const uint32_t rc[2] = {
        ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
            host.ctx(), &afi[0], 0, host.out()),
        ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
            host.ctx(), &afi[1], 0, host.out()),
    };
    for (const std::string &p : host.out_paths())
        printf("%s\n", p.c_str());
    for (uint32_t r : rc)
        if (r != 0) {
            fprintf(stderr, "ocbgp-map: mapping failed: 0x%08x\n", r);
            return 1;
        }
    return 0;
}
