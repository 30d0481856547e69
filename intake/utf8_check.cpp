#include "intake/utf8_check.h"

#include <cstdio>

namespace tarvel {

namespace {

std::string describe(unsigned char byte, std::size_t position, const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "invalid UTF-8: byte 0x%02x in position %zu: %s", byte,
                  position, what);
    return text;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The allowed range of the second byte excludes overlong forms, surrogates and code
        // points above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0;
            } else if (lead == 0xED) {
                high = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;
            }
        } else {
            return describe(lead, i, "invalid start byte");
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= size) {
                return describe(lead, i, "unexpected end of data");
            }
            const unsigned char next = data[i + k];
            const bool in_range = k == 1 ? (next >= low && next <= high) : is_continuation(next);
            if (!in_range) {
                return describe(lead, i, "invalid continuation byte");
            }
        }
        i += length;
    }
    return std::nullopt;
}

void require_utf8(std::string_view bytes) {
    if (auto reason = utf8_error(bytes)) {
        throw Utf8Error(*reason);
    }
}

}  // namespace tarvel
