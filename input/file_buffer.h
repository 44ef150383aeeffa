#pragma once

#include <cstdio>
#include <memory>
#include <streambuf>
#include <string>

// A read-only stream buffer over a file opened in binary mode. A file that cannot be opened, and
// a read error (reading a folder, on some platforms), both end the input. The standard file
// buffer reports such an error by throwing instead.
class FileReadBuffer : public std::streambuf {
public:
    explicit FileReadBuffer(const std::string& fileName);

protected:
    int_type underflow() override;

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    char buffer_[4096];
};
