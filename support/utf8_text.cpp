#include "support/utf8_text.h"

namespace tarvel {

namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

char32_t decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t needed = 0;
    // The second byte's range leaves out overlong forms, surrogates and what lies above
    // U+10FFFF; later bytes are plain continuation bytes.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        cp = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return REPLACEMENT_CHARACTER;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (pos + k >= text.size()) {
            length = k;  // a sequence cut by the end of the text spoils what is left of it
            return REPLACEMENT_CHARACTER;
        }
        const unsigned char next = byte(pos + k);
        const bool fits = k == 1 ? (next >= low && next <= high) : is_continuation(next);
        if (!fits) {
            length = k;  // the byte that does not fit starts afresh
            return REPLACEMENT_CHARACTER;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    length = needed + 1;
    return cp;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        if (decode_utf8_at(text, pos, length) == REPLACEMENT_CHARACTER &&
            text.substr(pos, length) != "\xEF\xBF\xBD") {
            return false;
        }
        pos += length;
    }
    return true;
}

std::string valid_utf8(std::string_view text) {
    if (is_valid_utf8(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const char32_t cp = decode_utf8_at(text, pos, length);
        if (cp == REPLACEMENT_CHARACTER && text.substr(pos, length) != "\xEF\xBF\xBD") {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text, pos, length);
        }
        pos += length;
    }
    return out;
}

}  // namespace tarvel
