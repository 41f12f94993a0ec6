#pragma once

#include <string>
#include <string_view>
#include <vector>

// The map catalogue's walk over a game folder, with the archive reader exchangeable: the
// launcher's own scanner, a bare reader that does only what the fixtures need (the floor no
// reader can go below), and minizip's directory walk.

// Appends to `names` the entries of the archive whose extension is ".bsp" (any case), without
// the extension, in directory order.
using ArchiveReader = void (*)(const std::string& path, std::vector<std::string>& names);

struct Reader {
    const char* name;
    ArchiveReader scan;
};

void scanWithPakScanner(const std::string& path, std::vector<std::string>& names);
void scanWithFloorReader(const std::string& path, std::vector<std::string>& names);
void scanWithMinizip(const std::string& path, std::vector<std::string>& names);

// In the order the rounds run them.
inline constexpr Reader kReaders[] = {
    {"scanner", scanWithPakScanner},
    {"floor", scanWithFloorReader},
    {"minizip", scanWithMinizip},
};
inline constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

// The extension test and strip the floor and minizip readers share, as the scanner does it: the
// last '.' of the whole name starts the extension unless it is the first character.
void appendIfMap(std::string_view name, std::vector<std::string>& names);

// The catalogue walk: list the folder's .pk3 files, scan each for maps keeping the part after
// the last '/', then list the loose maps of `looseMapsFolder` (when given). Appends to `out`.
void walkCatalogue(const std::string& folder, const std::string& looseMapsFolder,
                   ArchiveReader reader, std::vector<std::string>& out);

// The same for one archive whose path is known: no folder listing.
void walkArchive(const std::string& path, ArchiveReader reader, std::vector<std::string>& out);
