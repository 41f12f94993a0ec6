// Any bytes read as a TGA picture: either refused, or a picture whose pixels are exactly as many
// as its size says.

#include "content/tga_image.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TgaImage image;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (DecodeTga(bytes, image, 512) &&
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        abort();
    return 0;
}
