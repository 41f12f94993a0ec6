// Any bytes shown in a window come back as the same bytes; any text a window hands back (the
// bytes read as UTF-16) gives bytes that come back the same in turn.

#include "platform/text_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (platform::bytesFromDisplay(platform::textForDisplay(bytes)) != bytes)
        abort();
    std::u16string typed;
    for (size_t i = 0; i + 1 < size; i += 2)
        typed += char16_t(data[i] | (data[i + 1] << 8));
    std::string back = platform::bytesFromDisplay(typed);
    if (platform::bytesFromDisplay(platform::textForDisplay(back)) != back)
        abort();
    return 0;
}
