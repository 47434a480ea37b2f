// Every internal header of the library, and its public one, for white-box
// code outside it.  The fuzz input decoders include the library by this
// name: tools/before-after.sh builds them, with the transcript harness,
// against the library of any revision, and every revision has it.  The
// library's own sources include the headers of their concerns.
#ifndef YMAP_OC_BGP_H
#define YMAP_OC_BGP_H

#include "ymap_bound.h"
#include "ymap_compiler.h"
#include "ymap_handlers.h"
#include "ymap_log.h"
#include "ymap_nhop.h"
#include "ymap_oc_bgp_api.h"
#include "ymap_ov_parse_index.h"
#include "ymap_walk.h"

#endif // YMAP_OC_BGP_H
