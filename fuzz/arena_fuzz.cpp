// Any bytes as an arena script: the parse never crashes, keeps to its record limit and gives
// only records with a map name.

#include "content/map_index.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ArenaRecord> records = ParseArenaText(text, 16);
    if (records.size() > 16)
        abort();
    for (const ArenaRecord& record : records)
        if (record.map.empty() || record.map.size() > 1023 || record.longName.size() > 1023)
            abort();
    return 0;
}
