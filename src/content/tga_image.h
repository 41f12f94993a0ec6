#pragma once

#include <string_view>
#include <vector>

// A TGA picture read the way the engine reads its textures: uncompressed or run-length encoded
// true colour (24 or 32 bits a pixel) and grey (8 bits), no colour map. Qt's own TGA reader
// takes only files with the TGA 2.0 footer, which the game's levelshots lack.
struct TgaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // 4 bytes a pixel, the top row first
};

// False for anything else: another kind of TGA, a size of 0 or above `maxSide`, or data that
// ends before the pixels do. Never reads past `bytes` nor allocates more than the header's size.
bool DecodeTga(std::string_view bytes, TgaImage& out, int maxSide = 2048);
