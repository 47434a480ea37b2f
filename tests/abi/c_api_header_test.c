/* The library's public header as a C11 translation unit built with -pedantic
 * -Werror: it must stand on its own, without C++ or GNU extensions. */
#include "ymap_oc_bgp_api.h"
#include "ymap_oc_bgp_api.h" /* the include guard holds */

#include <string.h>

int api_header_test(void);

typedef uint32_t (*node_fn)(zel_map_ctx *, zel_map_node *, zel_datatree *);
typedef uint32_t (*wrapper_fn)(zel_map_ctx *, uint32_t, oc_bgp_nhop_entry *);

/* The entry points and a wrapper have the types a host calls them by; the
 * operands of _Generic are not evaluated, so nothing needs linking. */
_Static_assert(_Generic(&ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp, node_fn: 1, default: 0) &&
                   _Generic(&ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib, node_fn: 1, default: 0) &&
                   _Generic(&oc_bgp_v6_nhop_map_loc_rib, wrapper_fn: 1, default: 0),
               "entry point types");

static const char *name_of(uint32_t code)
{
    /* The result codes are 32-bit integer constants: case labels. */
    switch (code) {
    case YMAP_OK:
        return "YMAP_OK";
    case YMAP_RC_NO_MAPPING:
        return "YMAP_RC_NO_MAPPING";
    case YMAP_ERR_NO_SUBTREES:
    case YMAP_ERR_INVALID_ARGS:
    case YMAP_ERR_UNSUPPORTED_TAG:
    case YMAP_ERR_WHEN_FALSE:
    case YMAP_ERR_AUGMENT_ADD:
        return "YMAP_ERR_*";
    }
    return 0;
}

int api_header_test(void)
{
    oc_bgp_nhop_entry e = {.path = "/oc-bgp", .ns = YMAP_NATIVE_NS, .enabled = 1};
    return strcmp(name_of(YMAP_ERR_WHEN_FALSE), "YMAP_ERR_*") == 0 && e.enabled == 1 ? 0 : 1;
}
