// Counts the heap allocations made on the calling thread between start and
// stop.  Link alloc_count.cpp into the executable: it hooks the allocator
// (malloc and its kin, which operator new goes through), or, under a
// sanitizer that owns the allocator, the sanitizer's allocation hook.
#ifndef OCBGP_TEST_ALLOC_COUNT_H
#define OCBGP_TEST_ALLOC_COUNT_H

#include <cstdint>

namespace ocbgp_test {

void alloc_count_start();
uint64_t alloc_count_stop(); // allocations since start

} // namespace ocbgp_test

#endif
