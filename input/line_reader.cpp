#include "input/line_reader.h"

#include <string_view>

namespace {

LineRead finishLine(std::string& line, bool endedByNewline) {
    if (endedByNewline && !line.empty() && line.back() == '\r') line.pop_back();
    return line.size() > MaxLineLength ? LineRead::TooLong : LineRead::Line;
}

}  // namespace

LineRead readPositionLine(std::istream& in, std::string& line) {
    using Traits = std::istream::traits_type;
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return LineRead::End;
    bool readAny = false;
    for (;;) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            return readAny ? finishLine(line, false) : LineRead::End;
        }
        readAny = true;
        if (Traits::to_char_type(c) == '\n') return finishLine(line, true);
        // One more than the limit leaves room for a carriage return before the newline.
        if (line.size() == MaxLineLength + 1) return LineRead::TooLong;
        line.push_back(Traits::to_char_type(c));
    }
}

void skipByteOrderMark(std::istream& in) {
    using Traits = std::istream::traits_type;
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return;
    std::size_t matched = 0;
    while (matched < Mark.size() &&
           Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type(Mark[matched]))) {
        buffer->sbumpc();
        ++matched;
    }
    if (matched == Mark.size()) return;
    while (matched > 0) buffer->sputbackc(Mark[--matched]);
}
