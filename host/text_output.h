// Where the printers of the stand-in host write a document: appended to a
// string, or written to a stream through a buffer.  A write that fails
// throws WriteError, so that no lost write passes for success.
#ifndef ZEL_TEXT_OUTPUT_H
#define ZEL_TEXT_OUTPUT_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zel {

class WriteError : public std::runtime_error {
  public:
    WriteError(const std::string &what, int error) : std::runtime_error(what), error_(error) {}
    // The errno of the write; 0 when it set none.
    int error() const { return error_; }

  private:
    int error_;
};

class TextOutput {
  public:
    explicit TextOutput(std::string &text) : text_(&text) {}
    // Writing to a stream allocates nothing after this: the buffer takes
    // any piece of up to kBuffer bytes without growing, a longer one is
    // written as it is.  Memory may run out before a document is written,
    // never halfway through it.  The buffer is the stream's only one (its
    // own is turned off), and it goes out in whole pieces: a run that ends
    // without flushing, as memory that runs out ends one, has written whole
    // pieces, and whole lines where its pieces are lines.
    explicit TextOutput(std::FILE *stream);
    TextOutput(const TextOutput &) = delete;
    TextOutput &operator=(const TextOutput &) = delete;

    // A piece that would take the buffer beyond kBuffer spills it first:
    // each write is of whole pieces and, but for one longer piece, no more
    // than an empty pipe's 64 KB take at once.
    void put(std::string_view s) {
        if (stream_ != nullptr && buffer_.size() + s.size() > kBuffer)
            return spill_then_put(s);
        text_->append(s);
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    void spaces(std::size_t n) {
        constexpr std::string_view kSpaces = "                                ";
        for (; n > kSpaces.size(); n -= kSpaces.size())
            put(kSpaces);
        put(kSpaces.substr(0, n));
    }

    // Writes what is buffered and closes the stream, which nothing is
    // written to after.  A lost write loses what was buffered: it is not
    // written again.
    void close();

  private:
    static constexpr std::size_t kBuffer = 1 << 16;
    void spill();
    void spill_then_put(std::string_view s);

    std::FILE *stream_ = nullptr;
    std::string buffer_;
    std::string *text_;
};

} // namespace zel

#endif // ZEL_TEXT_OUTPUT_H
