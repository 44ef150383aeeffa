#pragma once

#include <cstdio>
#include <memory>
#include <streambuf>
#include <string>

// A read-only stream buffer over a file opened in binary mode, for position files and FEN/EPD
// collections alike. A file that cannot be opened reads as an empty one, and a read error
// (reading a folder, on some platforms) ends the input; each is kept as a message for callers
// that report it. The standard file buffer reports a read error by throwing instead.
class FileReadBuffer : public std::streambuf {
public:
    explicit FileReadBuffer(const std::string& fileName);

    // Why the file could not be opened ("No such file or directory"); empty once it is open.
    const std::string& openError() const { return openError_; }
    // Why reading stopped before the end of the file; empty unless reading failed.
    const std::string& readError() const { return readError_; }

protected:
    int_type underflow() override;

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    static constexpr std::size_t BufferSize = 1 << 16;

    std::unique_ptr<std::FILE, Closer> file_;
    // Made at the first read: a file opened only to learn whether it opens costs no buffer.
    std::unique_ptr<char[]> buffer_;
    std::string openError_;
    std::string readError_;
};
