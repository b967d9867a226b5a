#include "bullet_reading/utf8_text.h"

namespace morvex {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts and the range its second
// byte must lie in, which rules out overlong forms, surrogates and code
// points above U+10FFFF; 0 for a byte that starts none.
int sequence_length(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char low, high;
        const int length = sequence_length(static_cast<unsigned char>(text[i]), low, high);
        if (length == 0 || text.size() - i < static_cast<std::size_t>(length)) return false;
        if (length > 1) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (second < low || second > high) return false;
            for (int k = 2; k < length; ++k)
                if (!is_continuation(static_cast<unsigned char>(text[i + k]))) return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace morvex
