/* A C11 translation unit built with -pedantic -Werror: the host-interface
 * header must not lean on C++ or GNU extensions, and must stand on its own. */
#include "zel_map.h"
#include "zel_map.h" /* the include guard holds */

/* The callback type and the records are usable from C as declared. */
static uint32_t count_entries(zel_map_ctx *ctx, zel_map_node *entry, zel_datatree *out,
                              uint32_t arg)
{
    (void)ctx;
    (void)out;
    return entry ? entry->child_count + arg : arg;
}

int api_header_test(void); /* c_api_header_test.c */

int main(void)
{
    zel_map_node leaf = {.tag = "num-routes", .value = "3"};
    zel_map_node list = {.tag = "route", .children = &leaf, .child_count = 1};
    zel_itree_rec rec = {.entries = &list, .count = 1, .callback = count_entries};
    return rec.callback(0, rec.entries, 0, 0) == 1 && api_header_test() == 0 ? 0 : 1;
}
