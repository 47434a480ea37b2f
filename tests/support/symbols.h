// Looks up the library's exported functions by name, so that tests can
// sweep handler names built from patterns instead of declaring hundreds.
#ifndef OCBGP_TEST_SYMBOLS_H
#define OCBGP_TEST_SYMBOLS_H

#include <dlfcn.h>

#include <string>

#include "ymap_handlers.h"

namespace ocbgp_test {

inline constexpr const char *kVoPrefix = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_";
inline constexpr const char *kOvPrefix = "ymap_ov_oc_rib_openconfigribbgp_";

template <typename Fn>
Fn symbol(const std::string &name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name.c_str()));
}

inline ymap_cont_fn vo_cont(const std::string &rest) {
    return symbol<ymap_cont_fn>(kVoPrefix + rest);
}
inline ymap_node_fn vo_node(const std::string &rest) {
    return symbol<ymap_node_fn>(kVoPrefix + rest);
}
inline ymap_cont_fn ov_cont(const std::string &rest) {
    return symbol<ymap_cont_fn>(kOvPrefix + rest);
}
inline ymap_node_fn ov_node(const std::string &rest) {
    return symbol<ymap_node_fn>(kOvPrefix + rest);
}

} // namespace ocbgp_test

#endif
