#pragma once

#include <streambuf>
#include <string>
#include <string_view>

// Text that comes from outside the program (the comments of a position file, the names in the
// folder) as it is written out. On a terminal (a console on Windows) each control character but
// the tab is shown as '?', as listing tools do, so that no escape sequence, carriage return or
// line end from a file can clear the screen, move the cursor or fake a line of output. To a file
// or a pipe the bytes go as they are: scripts and stored outputs rely on them. Bytes from 0x80 up
// are left alone either way, since they make up the characters of UTF-8 or of a code page.
std::string shownText(std::string_view text, bool toTerminal);

// Writes lines of such text to `target`: each line end passes, and the text between them is
// shown as shownText shows it. It keeps nothing back, so what goes through it and what goes to
// `target` directly stay in order.
class ShownLinesBuffer : public std::streambuf {
public:
    ShownLinesBuffer(std::streambuf* target, bool toTerminal);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::streambuf* target_;
    bool toTerminal_;
};
