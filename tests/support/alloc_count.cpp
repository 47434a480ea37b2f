// The allocator hooks behind alloc_count.h.
#include "alloc_count.h"

#include <cstddef>
#include <cstdlib>

namespace {

thread_local bool t_counting = false;
thread_local uint64_t t_allocs = 0;

inline void count_one() {
    if (t_counting)
        t_allocs++;
}

} // namespace

// GCC says a sanitizer owns the allocator with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OCBGP_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OCBGP_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef OCBGP_SANITIZER_ALLOCATOR
// The sanitizer's allocator calls this on every allocation, operator new's too.
extern "C" void __sanitizer_malloc_hook(const volatile void *, std::size_t) { count_one(); }
#else
// glibc's own entry points, which the replacements below forward to.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);

void *malloc(std::size_t n) {
    count_one();
    return __libc_malloc(n);
}
void *calloc(std::size_t n, std::size_t size) {
    count_one();
    return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t n) {
    count_one();
    return __libc_realloc(p, n);
}
void *memalign(std::size_t align, std::size_t n) {
    count_one();
    return __libc_memalign(align, n);
}
void *aligned_alloc(std::size_t align, std::size_t n) {
    count_one();
    return __libc_memalign(align, n);
}
int posix_memalign(void **out, std::size_t align, std::size_t n) {
    count_one();
    void *p = __libc_memalign(align, n);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace ocbgp_test {

void alloc_count_start() {
    t_allocs = 0;
    t_counting = true;
}

uint64_t alloc_count_stop() {
    t_counting = false;
    return t_allocs;
}

} // namespace ocbgp_test
