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

std::optional<std::string> minizipEntry(const std::string& path, const std::string& name)
{
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return std::nullopt;
    std::optional<std::string> data;
    unz_file_info64 info;
    if (unzLocateFile(archive, name.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(archive) == UNZ_OK) {
        std::string bytes;
        char buffer[65536];
        int got;
        while ((got = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, size_t(got));
        if (unzCloseCurrentFile(archive) == UNZ_OK && got == 0 &&
            bytes.size() == info.uncompressed_size)
            data = std::move(bytes);
    }
    unzClose(archive);
    return data;
}
