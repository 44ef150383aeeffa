/*
 * Feeds a file to stream code in blocks of up to 65536 bytes. The constructor opens the file and
 * leaves the get area empty, so the first read lands in underflow, which refills the block and
 * reports end of input on failure too.
 */
#include "input/file_buffer.h"

#include <cerrno>
#include <system_error>

namespace {

// The message of the errno value a failed call left, or `fallback` when it left none.
std::string errnoMessage(int error, const char* fallback) {
    return error != 0 ? std::error_code(error, std::generic_category()).message() : fallback;
}

}  // namespace

FileReadBuffer::FileReadBuffer(const std::string& fileName) {
    errno = 0;
    file_.reset(std::fopen(fileName.c_str(), "rb"));
    if (!file_) openError_ = errnoMessage(errno, "unknown error");
    setg(nullptr, nullptr, nullptr);
}

FileReadBuffer::int_type FileReadBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_) return traits_type::eof();
    if (!buffer_) buffer_ = std::make_unique<char[]>(BufferSize);
    // Cleared so that a stale value cannot be taken for this read's error.
    errno = 0;
    const std::size_t count = std::fread(buffer_.get(), 1, BufferSize, file_.get());
    if (count == 0) {
        // A read that fails after some bytes still delivers them; the error is noted once a call
        // gets none.
        if (std::ferror(file_.get()) && readError_.empty()) readError_ = errnoMessage(errno, "read error");
        return traits_type::eof();
    }
    setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
    return traits_type::to_int_type(*gptr());
}
