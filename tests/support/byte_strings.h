#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// How a byte string prints in a failure: every byte outside printable ASCII in hex.
inline std::string hexBytes(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// Random byte strings without NUL, the same ones for a seed, drawn from pieces that meet at the
// edges of how texts are shown (platform/text_bytes.h): any byte, ASCII, cp1252 letters, UTF-8
// letters, cut-off and invalid sequences and the invisible mark's own bytes.
inline std::vector<std::string> randomByteStrings(int count, unsigned seed)
{
    const std::vector<std::string> pieces{"a",
                                          " ",
                                          "\xE9",
                                          "\x92",
                                          "\x81",
                                          "\xA0",
                                          "\xC3\xA9",
                                          "\xCD\x8F",
                                          "\xCD",
                                          "\x8F",
                                          "\xE2\x82",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F",
                                          "\xF0\x9F\x98\x80",
                                          "\xED\xA0\x80",
                                          "\xC0\xAF",
                                          "\xF4\x90\x80\x80"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<size_t> piece(0, pieces.size());
    std::vector<std::string> strings;
    for (int i = 0; i < count; ++i) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            size_t pick = piece(random);
            bytes += pick == pieces.size() ? std::string(1, char(anyByte(random))) : pieces[pick];
        }
        strings.push_back(std::move(bytes));
    }
    return strings;
}
