// How the library's functions are compiled: which are exported, which are
// inlined, and which are flattened.
#ifndef YMAP_COMPILER_H
#define YMAP_COMPILER_H

// An exported name: every other one is hidden (-fvisibility=hidden).
#define YMAP_EXPORT extern "C" __attribute__((visibility("default")))

// A step of the walks, inlined wherever it is taken.
#define YMAP_INLINE [[gnu::always_inline]] inline
// A parse family compiled as one function with every step it takes, its
// child loop among them: only host calls, what is never inlined (the cold
// log routines) and the handlers and parse functions it calls through its
// tables stay calls.
#define YMAP_FLATTEN [[gnu::flatten]]

#endif // YMAP_COMPILER_H
