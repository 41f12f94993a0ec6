// Writes the pk3 fuzzer's seed archives with minizip's writer: small, but covering stored and
// deflated entries, comments, data before the archive, zip64 records and a damaged directory.

#include "support/zip_fixture.h"

#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::filesystem::create_directories(argv[1]);
    std::vector<ZipEntrySpec> entries = {{"maps/q3dm1.bsp", "IBSP", false},
                                         {"maps/q3dm1.aas", std::string(300, 'a'), true},
                                         {"levelshots/q3dm1.jpg", "jpeg", false},
                                         {"maps/", "", false}};
    std::string plain = zipBytes(entries);
    const std::pair<const char*, std::string> seeds[] = {
        {"plain.pk3", plain},
        {"comment.pk3", zipBytes(entries, "a comment")},
        {"prefix.pk3", "MZ-stub" + plain},
        {"zip64.pk3", toZip64(plain, true)},
        {"damaged.pk3", breakEntry(plain, 2)},
        {"count.pk3", withEntryCount(plain, 0xffff)},
        {"empty.pk3", zipBytes({})},
    };
    for (const auto& [name, bytes] : seeds)
        std::ofstream(std::filesystem::path(argv[1]) / name, std::ios::binary) << bytes;
    return 0;
}
