// The golden lists of parse families, held to the header: each line
// declares the instantiation it names, so a routine, descriptor type or
// handler family the header does not have fails the build.
#include "ymap_walk.h"

#undef YMAP_PARSE_FAMILY
#define YMAP_PARSE_FAMILY(routine, desc, run)                                                          \
    extern template uint32_t routine<ymap_run::run>(zel_map_ctx *, zel_map_node *, zel_datatree *, \
                                                    const desc &);
#include "fixtures/families_parse_families.inc.golden"
#include "fixtures/ov_families_parse_families.inc.golden"
