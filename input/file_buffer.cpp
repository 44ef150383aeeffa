#include "input/file_buffer.h"

FileReadBuffer::FileReadBuffer(const std::string& fileName) : file_(std::fopen(fileName.c_str(), "rb")) {
    setg(buffer_, buffer_, buffer_);
}

FileReadBuffer::int_type FileReadBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_) return traits_type::eof();
    const std::size_t count = std::fread(buffer_, 1, sizeof buffer_, file_.get());
    if (count == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + count);
    return traits_type::to_int_type(*gptr());
}
