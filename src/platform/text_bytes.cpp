#include "platform/text_bytes.h"

#include <algorithm>

namespace platform {

namespace {

// cp1252's characters for 0x80..0x9F; zero where it has none (Latin-1's control code is shown).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The length of the valid UTF-8 sequence at the start of text (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF) and its code point; 0 when none begins there.
size_t validSequence(std::string_view text, char32_t& code)
{
    auto lead = static_cast<unsigned char>(text[0]);
    size_t length;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out += char16_t(code);
    } else {
        code -= 0x10000;
        out += char16_t(0xD800 + (code >> 10));
        out += char16_t(0xDC00 + (code & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

char16_t characterForByte(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] != 0)
        return kCp1252High[byte - 0x80];
    return byte;
}

int byteForCharacter(char16_t character)
{
    if (character >= 0xA0 && character <= 0xFF)
        return character;
    for (int i = 0; i < 32; ++i) {
        char16_t shown = kCp1252High[i] != 0 ? kCp1252High[i] : char16_t(0x80 + i);
        if (character == shown)
            return 0x80 + i;
    }
    return -1;
}

std::u16string textForDisplay(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        char32_t code = 0;
        size_t length = validSequence(bytes.substr(at), code);
        // The mark right after a byte's character would join it on the way back: its two bytes
        // go as bytes.
        bool joins =
            length != 0 && code == kByteMark && !out.empty() && byteForCharacter(out.back()) >= 0;
        if (length == 0 || joins) {
            length = std::max<size_t>(length, 1);
            for (size_t i = 0; i < length; ++i) {
                out += characterForByte(static_cast<unsigned char>(bytes[at + i]));
                out += kByteMark;
            }
        } else {
            appendUtf16(out, code);
        }
        at += length;
    }
    return out;
}

std::string bytesFromDisplay(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        char16_t unit = text[at];
        if (at + 1 < text.size() && text[at + 1] == kByteMark) {
            int byte = byteForCharacter(unit);
            if (byte >= 0) {
                out += char(byte);
                at += 2;
                continue;
            }
        }
        char32_t code = unit;
        ++at;
        if (unit >= 0xD800 && unit <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 &&
            text[at] <= 0xDFFF) {
            code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[at] - 0xDC00);
            ++at;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            code = 0xFFFD; // half a pair is no character
        }
        appendUtf8(out, code);
    }
    return out;
}

} // namespace platform
