// libFuzzer harness of the native-to-OpenConfig walk: each input is a host
// set-up and a native tree (vo_fuzz_input.h), mapped through the entry point
// on the stand-in host; a broken contract aborts, so it is kept as a crash.
#include "vo_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return ocbgp_fuzz::abort_if_broken("vo_fuzz", ocbgp_fuzz::vo::run(data, size));
}
