#include "catalogue_walk.h"

#include "content/pak_scanner.h"
#include "content/path_helpers.h"

#include <minizip/unzip.h>

namespace {

const std::string kMapExtension = ".bsp";

bool isMapExtension(std::string_view extension)
{
    static constexpr char kLower[] = ".bsp";
    if (extension.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kLower[i])
            return false;
    }
    return true;
}

void keepFolderless(const std::vector<std::string>& names, std::vector<std::string>& out)
{
    for (const std::string& name : names)
        out.push_back(GetAfterLast(name, '/'));
}

} // namespace

void appendIfMap(std::string_view name, std::vector<std::string>& names)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || !isMapExtension(name.substr(dot)))
        return;
    names.emplace_back(name.substr(0, dot));
}

void scanWithPakScanner(const std::string& path, std::vector<std::string>& names)
{
    CPakScanner scanner(path);
    scanner.Scan(names, true, kMapExtension);
}

// minizip's directory walk, as the test oracle does it, with the same test on each name.
void scanWithMinizip(const std::string& path, std::vector<std::string>& names)
{
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return;
    if (unzGoToFirstFile(archive) == UNZ_OK) {
        do {
            unz_file_info64 info;
            char name[256];
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr,
                                        0) == UNZ_OK) {
                name[255] = '\0';
                appendIfMap(name, names);
            }
        } while (unzGoToNextFile(archive) == UNZ_OK);
    }
    unzClose(archive);
}

void walkCatalogue(const std::string& folder, const std::string& looseMapsFolder,
                   ArchiveReader reader, std::vector<std::string>& out)
{
    std::vector<std::string> archives;
    ListFiles(folder, ".pk3", archives, false, false);
    std::vector<std::string> names;
    for (const std::string& archive : archives) {
        names.clear();
        reader(folder + "/" + archive, names);
        keepFolderless(names, out);
    }
    if (!looseMapsFolder.empty())
        ListFiles(looseMapsFolder, ".bsp", out, true, false);
}

void walkArchive(const std::string& path, ArchiveReader reader, std::vector<std::string>& out)
{
    std::vector<std::string> names;
    reader(path, names);
    keepFolderless(names, out);
}
