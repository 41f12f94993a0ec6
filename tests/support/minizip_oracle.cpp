#include "support/minizip_oracle.h"

#include <minizip/unzip.h>

std::vector<std::string> minizipNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return names;
    if (unzGoToFirstFile(archive) == UNZ_OK) {
        do {
            // The info record must be passed: Debian's minizip crashes without one.
            unz_file_info64 info;
            char name[256];
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr,
                                        0) == UNZ_OK) {
                name[255] = '\0';
                names.emplace_back(name);
            }
        } while (unzGoToNextFile(archive) == UNZ_OK);
    }
    unzClose(archive);
    return names;
}
