// Every internal header of the library, and its public one, for white-box
// code outside it.  The library's own sources include the headers of their
// concerns.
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
