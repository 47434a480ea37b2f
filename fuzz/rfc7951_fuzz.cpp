// libFuzzer harness of the stand-in host's RFC 7951 reader: any bytes in;
// a tree that breaks the record's rules, or any exception but zel::JsonError,
// aborts, so it is kept as a crash.
#include "rfc7951_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return ocbgp_fuzz::abort_if_broken("rfc7951_fuzz", ocbgp_fuzz::rfc7951::run(data, size));
}
