// Every parse function of the OpenConfig-to-native walk by its trace name,
// for white-box tests, fuzzers and the transcript harness.  Defined by a
// generated source of its own that only the static archive
// (ymap_oc_bgp_static) holds: libymap_oc_bgp.so does not carry it.
//
// It stands on the public header alone: tools/before-after.sh builds the
// fuzz decoders against revisions older than the internal headers, with this
// one as a fallback beside their own.
#ifndef YMAP_OV_PARSE_INDEX_H
#define YMAP_OV_PARSE_INDEX_H

#include <cstddef>

#include "ymap_oc_bgp_api.h"

struct ymap_ov_parse_entry {
    const char *name;
    uint32_t (*fn)(zel_map_ctx *, zel_map_node *, zel_datatree *); // an entry point's signature
    const char *family; // top (the entry point), container, route-list, keyed-list, or the leaf's marking rule
};
extern const ymap_ov_parse_entry ymap_ov_parse_index[];
extern const std::size_t ymap_ov_parse_index_size;

#endif // YMAP_OV_PARSE_INDEX_H
