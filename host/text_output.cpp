// Buffered writes to a stream, each checked.
#include <cerrno>
#include <cstring>

#include "text_output.h"

namespace zel {

namespace {

[[noreturn]] void write_failed(const char *without_errno) {
    throw WriteError(std::string("cannot write the output: ") + (errno != 0 ? strerror(errno) : without_errno));
}

void write_chunk(std::FILE *stream, std::string_view s) {
    errno = 0;
    if (!s.empty() && std::fwrite(s.data(), 1, s.size(), stream) != s.size())
        write_failed("short write");
}

void flush_stream(std::FILE *stream) {
    errno = 0;
    if (std::fflush(stream) != 0)
        write_failed("flush failed");
}

} // namespace

void TextOutput::spill() {
    write_chunk(stream_, buffer_);
    buffer_.clear();
}

void TextOutput::flush() {
    if (stream_ == nullptr)
        return;
    spill();
    flush_stream(stream_);
}

void write_all(std::FILE *stream, std::string_view s) {
    write_chunk(stream, s);
    flush_stream(stream);
}

} // namespace zel
