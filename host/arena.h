// Memory for many small objects that live as long as their owner: blocks
// that never move, handed out in contiguous runs, so that a tree of a
// million nodes costs no allocation, header or slack per node.
#ifndef ZEL_ARENA_H
#define ZEL_ARENA_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace zel {

template <class T> class Arena {
  public:
    // n contiguous objects, default-initialised, valid as long as the arena.
    T *allocate(std::size_t n) {
        if (n > kBlock) // a run bigger than a block has its own; the open block stays open
            return blocks_.emplace_back(new T[n]).get();
        if (n > left_) {
            free_ = blocks_.emplace_back(new T[kBlock]).get();
            left_ = kBlock;
        }
        T *run = free_;
        free_ += n;
        left_ -= n;
        return run;
    }

  private:
    static constexpr std::size_t kBlock = std::max<std::size_t>(1, (std::size_t{1} << 16) / sizeof(T));

    std::vector<std::unique_ptr<T[]>> blocks_;
    T *free_ = nullptr;
    std::size_t left_ = 0;
};

// A NUL-terminated copy of s in the arena.
inline const char *keep(Arena<char> &texts, std::string_view s) {
    char *copy = texts.allocate(s.size() + 1);
    std::memcpy(copy, s.data(), s.size());
    copy[s.size()] = '\0';
    return copy;
}

} // namespace zel

#endif // ZEL_ARENA_H
