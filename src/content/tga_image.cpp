#include "content/tga_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

constexpr size_t kHeaderSize = 18;

enum TgaType : unsigned char {
    TrueColour = 2,
    Grey = 3,
    RunLengthTrueColour = 10,
    RunLengthGrey = 11
};

unsigned byteAt(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

} // namespace

bool DecodeTga(std::string_view bytes, TgaImage& out, int maxSide)
{
    out = {};
    if (bytes.size() < kHeaderSize)
        return false;
    const size_t idLength = byteAt(bytes, 0);
    const unsigned colourMap = byteAt(bytes, 1);
    const unsigned type = byteAt(bytes, 2);
    const int width = int(byteAt(bytes, 12) | (byteAt(bytes, 13) << 8));
    const int height = int(byteAt(bytes, 14) | (byteAt(bytes, 15) << 8));
    const unsigned bits = byteAt(bytes, 16);
    const bool topFirst = byteAt(bytes, 17) & 0x20;
    const bool grey = type == Grey || type == RunLengthGrey;
    const bool runLength = type == RunLengthTrueColour || type == RunLengthGrey;
    if (colourMap != 0 || !(type == TrueColour || type == Grey || runLength))
        return false;
    if (grey ? bits != 8 : (bits != 24 && bits != 32))
        return false;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return false;
    const size_t pixelBytes = bits / 8;
    const size_t pixels = size_t(width) * size_t(height);
    size_t at = kHeaderSize + idLength;
    // Uncompressed data must all be there before anything is allocated for it.
    if (!runLength && (at > bytes.size() || (bytes.size() - at) / pixelBytes < pixels))
        return false;

    std::vector<unsigned char> rgba(pixels * 4);
    size_t done = 0;
    auto put = [&](size_t from) {
        // In the file: blue, green, red, alpha; or one grey byte.
        size_t row = done / size_t(width), column = done % size_t(width);
        size_t shownRow = topFirst ? row : size_t(height) - 1 - row;
        unsigned char* pixel = &rgba[(shownRow * size_t(width) + column) * 4];
        if (grey) {
            pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(bytes[from]);
            pixel[3] = 255;
        } else {
            pixel[0] = static_cast<unsigned char>(bytes[from + 2]);
            pixel[1] = static_cast<unsigned char>(bytes[from + 1]);
            pixel[2] = static_cast<unsigned char>(bytes[from]);
            pixel[3] = pixelBytes == 4 ? static_cast<unsigned char>(bytes[from + 3]) : 255;
        }
        ++done;
    };
    while (done < pixels) {
        if (!runLength) {
            put(at);
            at += pixelBytes;
            continue;
        }
        if (at >= bytes.size())
            return false;
        const unsigned packet = byteAt(bytes, at++);
        // A packet that runs past the last pixel ends the picture there, as in the engine.
        const size_t count = std::min<size_t>((packet & 0x7f) + 1, pixels - done);
        const bool repeated = packet & 0x80;
        const size_t needed = repeated ? pixelBytes : count * pixelBytes;
        if (bytes.size() - at < needed)
            return false;
        for (size_t i = 0; i < count; ++i)
            put(repeated ? at : at + i * pixelBytes);
        at += needed;
    }
    out.width = width;
    out.height = height;
    out.rgba = std::move(rgba);
    return true;
}
