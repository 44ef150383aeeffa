#include "app/shown_text.h"

#include <algorithm>

namespace {

bool isControlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

char shownCharacter(char c, bool toTerminal) {
    return toTerminal && c != '\t' && isControlCharacter(c) ? '?' : c;
}

char shownLineCharacter(char c, bool toTerminal) { return c == '\n' ? c : shownCharacter(c, toTerminal); }

}  // namespace

std::string shownText(std::string_view text, bool toTerminal) {
    std::string shown(text);
    for (char& c : shown) c = shownCharacter(c, toTerminal);
    return shown;
}

ShownLinesBuffer::ShownLinesBuffer(std::streambuf* target, bool toTerminal)
    : target_(target), toTerminal_(toTerminal) {}

ShownLinesBuffer::int_type ShownLinesBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return target_->sputc(shownLineCharacter(traits_type::to_char_type(c), toTerminal_));
}

std::streamsize ShownLinesBuffer::xsputn(const char* text, std::streamsize count) {
    if (!toTerminal_) return target_->sputn(text, count);
    std::streamsize written = 0;
    while (written < count) {
        char chunk[256];
        const std::streamsize size = std::min<std::streamsize>(count - written, sizeof chunk);
        std::transform(text + written, text + written + size, chunk,
                       [this](char c) { return shownLineCharacter(c, toTerminal_); });
        const std::streamsize done = target_->sputn(chunk, size);
        written += done;
        if (done < size) break;
    }
    return written;
}

int ShownLinesBuffer::sync() { return target_->pubsync(); }
