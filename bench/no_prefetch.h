// Forced into every source of the library's no-prefetch build: a prefetch
// becomes its operand, which nothing then reads, so the compiler drops it.
#define __builtin_prefetch(...) ((void)(__VA_ARGS__))
