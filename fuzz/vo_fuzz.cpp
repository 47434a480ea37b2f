// libFuzzer harness of the native-to-OpenConfig walk: each input is a host
// set-up and a native tree (vo_fuzz_input.h), mapped through the entry point
// on the stand-in host; a broken contract aborts, so it is kept as a crash.
#include <cstdio>
#include <cstdlib>

#include "vo_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ocbgp_fuzz::Input in(data, size);
    const std::string broken = ocbgp_fuzz::map_and_check(in);
    if (!broken.empty()) {
        fprintf(stderr, "vo_fuzz: %s\n", broken.c_str());
        abort();
    }
    return 0;
}
