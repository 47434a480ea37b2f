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

    void put(std::string_view s) {
        if (stream_ != nullptr && s.size() > kBuffer)
            return put_long(s);
        text_->append(s);
        if (stream_ != nullptr && buffer_.size() >= kBuffer)
            spill();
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
    void put_long(std::string_view s);

    std::FILE *stream_ = nullptr;
    std::string buffer_;
    std::string *text_;
};

} // namespace zel

#endif // ZEL_TEXT_OUTPUT_H
