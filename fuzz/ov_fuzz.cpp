// libFuzzer harness of the OpenConfig-to-native walk: each input is a host
// set-up, the records it pushes and a request tree (ov_fuzz_input.h), mapped
// through the entry point on the stand-in host; a broken contract aborts, so
// it is kept as a crash.
#include "ov_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return ocbgp_fuzz::abort_if_broken("ov_fuzz", ocbgp_fuzz::ov::run(data, size));
}
