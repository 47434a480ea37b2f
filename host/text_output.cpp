// Buffered writes to a stream, each checked.
#include <cerrno>
#include <cstring>
#include <utility>

#include "text_output.h"

namespace zel {

namespace {

[[noreturn]] void write_failed(const char *without_errno) {
    // Taken before the message is built, since building it may change errno.
    const int error = errno;
    throw WriteError(std::string("cannot write the output: ") + (error != 0 ? strerror(error) : without_errno), error);
}

void write_chunk(std::FILE *stream, std::string_view s) {
    // Cleared so that a failure is not blamed on a stale errno; if it is still 0 afterwards, the
    // caller's own text is used.
    errno = 0;
    if (!s.empty() && std::fwrite(s.data(), 1, s.size(), stream) != s.size())
        write_failed("short write");
}

} // namespace

TextOutput::TextOutput(std::FILE *stream) : stream_(stream), text_(&buffer_) {
    // Where that fails, the stream keeps its buffer, and a write may leave
    // part of a piece in it.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    buffer_.reserve(kBuffer);
}

void TextOutput::spill() {
    try {
        write_chunk(stream_, buffer_);
    } catch (const WriteError &) {
        buffer_.clear();
        throw;
    }
    buffer_.clear();
}

void TextOutput::spill_then_put(std::string_view s) {
    spill();
    if (s.size() > kBuffer)
        write_chunk(stream_, s);
    else
        buffer_.append(s);
}

void TextOutput::close() {
    if (stream_ == nullptr)
        return;
    try {
        spill();
    } catch (const WriteError &) {
        std::fclose(std::exchange(stream_, nullptr));
        throw;
    }
    errno = 0;
    // fclose flushes what stdio still holds, so a lost write may show only here. stream_ is null
    // before fclose runs, which makes a second close() return at once.
    if (std::fclose(std::exchange(stream_, nullptr)) != 0)
        write_failed("close failed");
}

} // namespace zel
