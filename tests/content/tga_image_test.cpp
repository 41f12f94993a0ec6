#include "content/tga_image.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A TGA header: the type, the size, the bits a pixel and whether the top row comes first.
std::string header(int type, int width, int height, int bits, bool topFirst = true)
{
    std::string h(18, '\0');
    h[2] = char(type);
    h[12] = char(width & 0xff);
    h[13] = char(width >> 8);
    h[14] = char(height & 0xff);
    h[15] = char(height >> 8);
    h[16] = char(bits);
    h[17] = topFirst ? char(0x20) : '\0';
    return h;
}

// Two by two: red, green / blue, white, in the file's blue-green-red order.
const std::string kPixels24 = std::string("\x00\x00\xff", 3) + std::string("\x00\xff\x00", 3) +
                              std::string("\xff\x00\x00", 3) + std::string("\xff\xff\xff", 3);

std::vector<unsigned char> rgba(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

const std::vector<unsigned char> kRedGreenBlueWhite =
    rgba({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});

struct TgaCase {
    const char* what;
    std::string bytes;
    bool reads;
    std::vector<unsigned char> pixels = {};
};

class TgaTest : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaTest, ReadsWhatTheEngineReadsAndRefusesTheRest)
{
    const TgaCase& c = GetParam();
    TgaImage image;
    ASSERT_EQ(DecodeTga(c.bytes, image), c.reads);
    if (!c.reads) {
        EXPECT_TRUE(image.rgba.empty());
        return;
    }
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgba, c.pixels);
}

std::string withId(std::string h, std::string id)
{
    h[0] = char(id.size());
    return h + id;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TgaTest,
    ::testing::Values(
        TgaCase{"true colour, top row first", header(2, 2, 2, 24) + kPixels24, true,
                kRedGreenBlueWhite},
        TgaCase{"bottom row first, as most files are", header(2, 2, 2, 24, false) + kPixels24,
                true, rgba({0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255})},
        TgaCase{"with an image id before the pixels", withId(header(2, 2, 2, 24), "id") + kPixels24,
                true, kRedGreenBlueWhite},
        TgaCase{"32 bits keep their alpha",
                header(2, 2, 2, 32) + std::string("\x00\x00\xff\x80", 4) +
                    std::string("\x00\xff\x00\x80", 4) + std::string("\xff\x00\x00\x80", 4) +
                    std::string("\xff\xff\xff\x80", 4),
                true, rgba({255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 255, 128})},
        TgaCase{"grey", header(3, 2, 2, 8) + std::string("\x00\x40\x80\xff", 4), true,
                rgba({0, 0, 0, 255, 64, 64, 64, 255, 128, 128, 128, 255, 255, 255, 255, 255})},
        TgaCase{"run-length: a run and raw pixels",
                header(10, 2, 2, 24) + std::string("\x81\x00\x00\xff", 4) + "\x01" +
                    std::string("\xff\x00\x00\xff\xff\xff", 6),
                true, rgba({255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255})},
        TgaCase{"run-length: a run past the last pixel ends there",
                header(10, 2, 2, 24) + std::string("\xff\x00\x00\xff", 4), true,
                rgba({255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255})},
        TgaCase{"empty", "", false},
        TgaCase{"a header cut short", header(2, 2, 2, 24).substr(0, 17), false},
        TgaCase{"pixels cut short", header(2, 2, 2, 24) + kPixels24.substr(0, 11), false},
        TgaCase{"no pixels for a huge size", header(2, 2048, 2048, 24), false},
        TgaCase{"larger than a levelshot can be", header(2, 65535, 65535, 24) + kPixels24, false},
        TgaCase{"no width", header(2, 0, 2, 24) + kPixels24, false},
        TgaCase{"a colour-mapped picture",
                [] {
                    std::string h = header(1, 2, 2, 8);
                    h[1] = 1;
                    return h + std::string(4, '\0');
                }(),
                false},
        TgaCase{"16 bits a pixel", header(2, 2, 2, 16) + std::string(8, '\0'), false},
        TgaCase{"run-length data that ends early",
                header(10, 2, 2, 24) + std::string("\x83\x00\x00", 3), false},
        TgaCase{"run-length raw packet longer than the data",
                header(10, 2, 2, 24) + "\x03" + kPixels24.substr(0, 6), false},
        TgaCase{"an image id longer than the file",
                [] {
                    std::string h = header(2, 2, 2, 24);
                    h[0] = char(200);
                    return h + kPixels24;
                }(),
                false}),
    CaseName());

} // namespace
