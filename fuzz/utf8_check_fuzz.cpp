// The UTF-8 check against a plain reading of the well-formed byte sequences, and the text
// cutting that walks the same sequences.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "intake/utf8_check.h"
#include "support/text.h"
#include "support/utf8_text.h"

namespace {

// The well-formed sequences, range by range, as the Unicode standard tables them.
bool reference_valid(std::string_view text) {
    std::size_t i = 0;
    auto in = [&](std::size_t at, unsigned lo, unsigned hi) {
        if (at >= text.size()) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        return byte >= lo && byte <= hi;
    };
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (b <= 0x7F) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = in(i + 1, 0x80, 0xBF) ? 2 : 0;
        } else if (b == 0xE0) {
            length = in(i + 1, 0xA0, 0xBF) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            length = in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b == 0xED) {
            length = in(i + 1, 0x80, 0x9F) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b == 0xF0) {
            length =
                in(i + 1, 0x90, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length =
                in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
        } else if (b == 0xF4) {
            length =
                in(i + 1, 0x80, 0x8F) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
        }
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = reference_valid(text);
    if (tarvel::utf8_error(text).has_value() == valid) {
        std::abort();
    }
    // An excerpt is a prefix, and of valid text it is valid text: never half a character.
    const std::size_t count = size == 0 ? 0 : data[0] % 16;
    const std::string excerpt = tarvel::first_characters(text, count);
    if (!text.starts_with(excerpt) || (valid && !reference_valid(excerpt))) {
        std::abort();
    }
    // Decoding walks the text in steps of one to four bytes: a well-formed sequence gives the
    // character whose shortest form it is, anything else a broken piece of one to three bytes.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        const char32_t c = tarvel::decode_utf8_at(text, pos, length);
        if (length == 0 || length > 4 || pos + length > text.size() || c > 0x10FFFF) {
            std::abort();
        }
        const std::string_view piece = text.substr(pos, length);
        const bool broken = c == 0xFFFD && piece != "\xef\xbf\xbd";
        if (broken ? (length > 3 || reference_valid(piece))
                   : (encode(c) != piece || !reference_valid(piece))) {
            std::abort();
        }
        if (valid && broken) {
            std::abort();
        }
        pos += length;
    }
    return 0;
}
