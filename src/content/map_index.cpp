#include "content/map_index.h"

#include "content/file_operations.h"
#include "content/zip_directory.h"
#include "content/zip_entry.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

// The index follows the engine's search for a file: the folders of EngineSearchFolders in
// their order, and within each folder first its loose files, then its archives, the archive
// whose name sorts last (without case) first. The first copy found is the one the engine
// reads. Archive entry names are compared without case, as the engine's archive lookup does.

namespace {

// An arena script larger than this is not read (the game's own are a few KiB).
constexpr size_t kMaxArenaBytes = 4u << 20;
// The scripts/*.arena files read at most; the engine lists no more than a few thousand files.
constexpr size_t kMaxArenaFiles = 1024;

bool LessNoCase(const std::string& a, const std::string& b)
{
    std::string la = platform::lowerCopy(a), lb = platform::lowerCopy(b);
    return la != lb ? la < lb : a < b;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           platform::equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A file of one of the folders this index reads: "maps/<stem>.bsp", "levelshots/<stem>.jpg"
// or ".tga", "scripts/<stem>.arena" or "scripts/arenas.txt".
enum class Kind { None, Map, Jpeg, Targa, Arena, ArenasTxt };
struct Classified {
    Kind kind = Kind::None;
    std::string_view stem;
};

Classified Classify(std::string_view folder, std::string_view file)
{
    if (file.find('/') != std::string_view::npos)
        return {};
    auto stemOf = [&](std::string_view extension) {
        return EndsWithNoCase(file, extension) && file.size() > extension.size()
                   ? file.substr(0, file.size() - extension.size())
                   : std::string_view();
    };
    if (platform::equalsNoCase(folder, "maps")) {
        if (std::string_view stem = stemOf(".bsp"); !stem.empty() && IsOfferableMapName(stem))
            return {Kind::Map, stem};
    } else if (platform::equalsNoCase(folder, "levelshots")) {
        if (std::string_view stem = stemOf(".jpg"); !stem.empty())
            return {Kind::Jpeg, stem};
        if (std::string_view stem = stemOf(".tga"); !stem.empty())
            return {Kind::Targa, stem};
    } else if (platform::equalsNoCase(folder, "scripts")) {
        if (platform::equalsNoCase(file, "arenas.txt"))
            return {Kind::ArenasTxt, file};
        if (std::string_view stem = stemOf(".arena"); !stem.empty())
            return {Kind::Arena, file};
    }
    return {};
}

class IndexBuilder {
public:
    // A file found in the search, in the engine's order: only the first of each name counts
    // for pictures and scripts; every copy of a map is kept.
    void found(std::string_view folder, std::string_view file, GameFileSource source)
    {
        Classified what = Classify(folder, file);
        if (what.kind == Kind::None)
            return;
        std::string key = platform::lowerCopy(what.stem);
        switch (what.kind) {
        case Kind::Map: {
            MapIndexEntry& entry = m_maps[key];
            if (entry.copies.empty())
                entry.name = std::string(what.stem);
            entry.copies.push_back(std::move(source));
            break;
        }
        case Kind::Jpeg:
            m_jpegs.try_emplace(key, std::move(source));
            break;
        case Kind::Targa:
            m_targas.try_emplace(key, std::move(source));
            break;
        case Kind::ArenasTxt:
            if (!m_arenasTxt)
                m_arenasTxt = std::move(source);
            break;
        case Kind::Arena:
            if (m_arenaFiles.size() < kMaxArenaFiles && m_arenaNames.insert(key).second)
                m_arenaFiles.push_back(std::move(source));
            break;
        case Kind::None:
            break;
        }
    }

    std::vector<MapIndexEntry> finish()
    {
        // The engine loads scripts/arenas.txt, then the .arena files; a map's first record wins.
        std::unordered_map<std::string, ArenaRecord> records;
        auto load = [&](const GameFileSource& source) {
            std::string text;
            if (!ReadGameFile(source, text, kMaxArenaBytes))
                return;
            for (ArenaRecord& record : ParseArenaText(text))
                if (m_maps.count(record.map))
                    records.try_emplace(record.map, std::move(record));
        };
        if (m_arenasTxt)
            load(*m_arenasTxt);
        for (const GameFileSource& source : m_arenaFiles)
            load(source);

        std::vector<MapIndexEntry> index;
        index.reserve(m_maps.size());
        for (auto& [key, entry] : m_maps) {
            entry.playedCopy = 0;
            // The engine's renderer, asked for a picture without its extension, tries the TGA
            // through the whole search before the JPEG.
            if (auto targa = m_targas.find(key); targa != m_targas.end())
                entry.levelshot = targa->second;
            else if (auto jpeg = m_jpegs.find(key); jpeg != m_jpegs.end())
                entry.levelshot = jpeg->second;
            if (auto record = records.find(key); record != records.end())
                entry.arena = std::move(record->second);
            index.push_back(std::move(entry));
        }
        return index; // sorted by the lower-case name: m_maps is ordered by it
    }

private:
    std::map<std::string, MapIndexEntry> m_maps;
    std::unordered_map<std::string, GameFileSource> m_jpegs, m_targas;
    std::optional<GameFileSource> m_arenasTxt;
    std::vector<GameFileSource> m_arenaFiles;
    std::unordered_set<std::string> m_arenaNames;
};

void ReadLooseFiles(const std::string& folder, IndexBuilder& builder)
{
    for (const platform::DirEntry& sub : platform::listDirectory(folder)) {
        if (!sub.isDirectory || (!platform::equalsNoCase(sub.name, "maps") &&
                                 !platform::equalsNoCase(sub.name, "levelshots") &&
                                 !platform::equalsNoCase(sub.name, "scripts")))
            continue;
        const std::string subFolder = folder + "/" + sub.name;
        for (const platform::DirEntry& file : platform::listDirectory(subFolder)) {
            if (file.isDirectory)
                continue;
            std::string path = subFolder + "/" + file.name;
            builder.found(sub.name, file.name, {std::string(), std::string(), path});
        }
    }
}

void ReadArchive(const std::string& archive, IndexBuilder& builder)
{
    ZipNameReader reader(archive);
    std::string_view name;
    while (reader.next(name)) {
        size_t slash = name.find('/');
        if (slash == std::string_view::npos)
            continue;
        std::string_view folder = name.substr(0, slash), file = name.substr(slash + 1);
        if (Classify(folder, file).kind == Kind::None)
            continue;
        std::string entry(name);
        builder.found(folder, file, {archive, entry, archive + "/" + entry});
    }
}

} // namespace

std::vector<MapIndexEntry> BuildMapIndex(const GameLayout& layout, std::string_view mod)
{
    IndexBuilder builder;
    for (const SearchFolder& folder : EngineSearchFolders(layout, mod)) {
        std::vector<std::string> archives;
        for (const platform::DirEntry& entry : platform::listDirectory(folder.path))
            if (!entry.isDirectory && EndsWithNoCase(entry.name, ".pk3"))
                archives.push_back(entry.name);
        std::sort(archives.begin(), archives.end(), LessNoCase);
        ReadLooseFiles(folder.path, builder);
        for (auto archive = archives.rbegin(); archive != archives.rend(); ++archive)
            ReadArchive(folder.path + "/" + *archive, builder);
    }
    return builder.finish();
}

bool ReadGameFile(const GameFileSource& source, std::string& out, size_t maxBytes)
{
    out.clear();
    if (source.inArchive())
        return ReadZipEntry(source.archivePath, source.entry, maxBytes, out) ==
               ZipEntryStatus::Read;
    platform::FileDescriptor fd = platform::openRegularFile(source.path, maxBytes);
    if (!fd.valid())
        return false;
    std::optional<std::string> text = platform::readWhole(fd.get(), maxBytes);
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}
