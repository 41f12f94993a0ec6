#include "fixtures.h"

#include "settings/keys.h"
#include "support/zip_fixture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// splitmix64: small, fast and the same everywhere, which std::uniform_int_distribution is not.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return uint32_t((next() >> 32) * n >> 32); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // Sizes spread evenly over the orders of magnitude between `low` and `high`.
    size_t logUniform(size_t low, size_t high)
    {
        return size_t(double(low) * std::exp(unit() * std::log(double(high) / double(low))));
    }
    template <size_t N> const char* pick(const char* const (&words)[N]) { return words[below(N)]; }

private:
    uint64_t m_state;
};

const char* const kTextureSets[] = {
    "base_wall",   "base_floor",  "base_trim",    "base_light",   "base_support", "gothic_block",
    "gothic_wall", "gothic_trim", "gothic_floor", "gothic_light", "sfx",          "liquids",
    "skies",       "organics",    "ctf",          "common",       "kv_tech",      "kv_ruins"};
const char* const kWords[] = {
    "metal", "rust",   "stone", "brick", "panel", "grate", "pipe", "tech", "blood", "lava",
    "slime", "marble", "crete", "flare", "glow",  "spot",  "ceil", "tile", "door",  "girder",
    "steel", "chrome", "moss",  "bone",  "skull", "spike", "vent", "beam", "rivet", "slab"};
const char* const kSoundFolders[] = {"world",          "ambient",       "movers/doors",
                                     "items",          "feedback",      "player/announce",
                                     "weapons/rocket", "weapons/plasma"};
const char* const kMapStems[] = {"arena", "tourney", "ctf",   "dm",     "fort", "keep",
                                 "vault", "foundry", "abyss", "temple", "dock", "citadel"};

// ---- entry data of recognisable shapes --------------------------------------------------------

std::string randomBytes(Rng& rng, size_t n)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; i += 8) {
        uint64_t v = rng.next();
        for (size_t k = 0; k < 8 && i + k < n; ++k)
            out[i + k] = char(v >> (8 * k));
    }
    return out;
}

// A JPEG's entropy-coded body does not compress: random bytes behind its marker.
std::string jpegData(Rng& rng, size_t n)
{
    std::string out = "\xff\xd8\xff\xe0";
    out += randomBytes(rng, n > 4 ? n - 4 : 0);
    return out;
}

// Uncompressed TGA: runs of near-equal pixels, which deflate shrinks a few times over.
std::string targaData(Rng& rng, size_t n)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[16] = 32;
    while (out.size() < n) {
        uint32_t colour = uint32_t(rng.next());
        size_t run = 1 + rng.below(24);
        for (size_t i = 0; i < run && out.size() < n; ++i) {
            uint32_t pixel = colour ^ (rng.below(4) * 0x01010100u);
            out.append(reinterpret_cast<const char*>(&pixel), 4);
        }
    }
    out.resize(n);
    return out;
}

// 16-bit PCM: a tone with some noise, half-way compressible.
std::string waveData(Rng& rng, size_t n)
{
    std::string out = "RIFF\0\0\0\0WAVEfmt ";
    out.resize(44, '\0');
    double step = 0.01 + rng.unit() * 0.2;
    for (size_t i = 0; out.size() < n; ++i) {
        int16_t sample = int16_t(9000.0 * std::sin(double(i) * step)) + int16_t(rng.below(512));
        out.append(reinterpret_cast<const char*>(&sample), 2);
    }
    out.resize(n);
    return out;
}

// Shader scripts and configs: plain text that compresses well.
std::string scriptText(Rng& rng, size_t n)
{
    std::string out;
    char line[512];
    while (out.size() < n) {
        const char* set = rng.pick(kTextureSets);
        const char* word = rng.pick(kWords);
        std::snprintf(line, sizeof line,
                      "textures/%s/%s%u\r\n{\r\n\tqer_editorimage textures/%s/%s.tga\r\n"
                      "\tsurfaceparm nomarks\r\n\t{\r\n\t\tmap $lightmap\r\n\t\trgbGen identity\r\n"
                      "\t}\r\n\t{\r\n\t\tmap textures/%s/%s.tga\r\n\t\tblendFunc GL_DST_COLOR "
                      "GL_ZERO\r\n\t\ttcMod scroll %u.%u 0\r\n\t}\r\n}\r\n\r\n",
                      set, word, rng.below(100), set, word, set, word, rng.below(3), rng.below(10));
        out += line;
    }
    out.resize(n);
    return out;
}

// A BSP or model: header, then alternating stretches of repetitive and random lump data.
std::string binaryModelData(Rng& rng, size_t n, const char* magic)
{
    std::string out = magic;
    out += std::string("\x2e\0\0\0", 4);
    while (out.size() < n) {
        size_t stretch = 64 + rng.below(960);
        if (rng.chance(0.5)) {
            float coordinate = float(rng.below(4096)) - 2048.0f;
            for (size_t i = 0; i < stretch; i += 4) {
                out.append(reinterpret_cast<const char*>(&coordinate), 4);
                coordinate += 8.0f;
            }
        } else {
            out += randomBytes(rng, stretch);
        }
    }
    out.resize(n);
    return out;
}

// ---- archives of the 1,000-archive folder ----------------------------------------------------

bool isMapName(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 4)
        return false;
    std::string extension(name.substr(dot));
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bsp";
}

// One map pack or texture pack as found in a game folder: 20 to 40 entries, about 6% of them
// maps (each usually with its bot file and level shot), the rest textures, sounds, models and
// scripts, some archives with folder entries as some zip tools write them.
std::vector<ZipEntrySpec> smallArchiveEntries(Rng& rng, size_t archiveIndex)
{
    std::vector<ZipEntrySpec> entries;
    size_t wanted = 20 + rng.below(21);
    if (rng.chance(0.3)) {
        entries.push_back({"maps/", "", false});
        entries.push_back({"textures/", "", false});
    }
    char name[200];
    for (size_t serial = 0; entries.size() < wanted; ++serial) {
        double kind = rng.unit();
        if (kind < 0.066) {
            char stem[64];
            std::snprintf(stem, sizeof stem, "kv%03zu%s%zu", archiveIndex, rng.pick(kMapStems),
                          serial);
            // Some packs come from tools that write upper-case names.
            bool upper = rng.chance(0.1);
            std::snprintf(name, sizeof name, upper ? "maps/%s.BSP" : "maps/%s.bsp", stem);
            entries.push_back(
                {name, binaryModelData(rng, rng.logUniform(8192, 49152), "IBSP"), rng.chance(0.8)});
            if (rng.chance(0.6) && entries.size() < wanted) {
                std::snprintf(name, sizeof name, "maps/%s.aas", stem);
                entries.push_back(
                    {name, binaryModelData(rng, rng.logUniform(2048, 24576), "EAAS"), true});
            }
            if (rng.chance(0.8) && entries.size() < wanted) {
                std::snprintf(name, sizeof name, "levelshots/%s.jpg", stem);
                entries.push_back({name, jpegData(rng, rng.logUniform(4096, 24576)), false});
            }
        } else if (kind < 0.36) {
            std::snprintf(name, sizeof name, "textures/%s/%s%zu.tga", rng.pick(kTextureSets),
                          rng.pick(kWords), serial);
            entries.push_back(
                {name, targaData(rng, rng.logUniform(1024, 32768)), rng.chance(0.85)});
        } else if (kind < 0.60) {
            std::snprintf(name, sizeof name, "textures/%s/%s%zu.jpg", rng.pick(kTextureSets),
                          rng.pick(kWords), serial);
            entries.push_back({name, jpegData(rng, rng.logUniform(1024, 32768)), rng.chance(0.2)});
        } else if (kind < 0.76) {
            std::snprintf(name, sizeof name, "sound/%s/%s%zu.wav", rng.pick(kSoundFolders),
                          rng.pick(kWords), serial);
            entries.push_back({name, waveData(rng, rng.logUniform(2048, 32768)), rng.chance(0.6)});
        } else if (kind < 0.84) {
            const char* model = rng.pick(kWords);
            std::snprintf(name, sizeof name, "models/mapobjects/%s/%s%zu.md3", model, model,
                          serial);
            entries.push_back(
                {name, binaryModelData(rng, rng.logUniform(2048, 24576), "IDP3"), rng.chance(0.8)});
        } else if (kind < 0.94) {
            std::snprintf(name, sizeof name, "scripts/kv%03zu_%s%zu.shader", archiveIndex,
                          rng.pick(kWords), serial);
            entries.push_back({name, scriptText(rng, rng.logUniform(300, 8192)), true});
        } else {
            std::snprintf(name, sizeof name, "env/kv%03zu_%s%zu_%s.tga", archiveIndex,
                          rng.pick(kWords), serial, rng.pick({"rt", "lf", "bk", "ft", "up", "dn"}));
            entries.push_back({name, targaData(rng, rng.logUniform(1024, 16384)), true});
        }
    }
    return entries;
}

// ---- large archives: many entries of a few bytes each ----------------------------------------

// Entry names of the same shapes as above; the data stays tiny so that writing 200,000 entries
// takes seconds, not minutes. The reader never looks at it.
std::vector<ZipEntrySpec> largeArchiveEntries(Rng& rng, size_t count, const char* prefix)
{
    std::vector<ZipEntrySpec> entries;
    entries.reserve(count);
    char name[200];
    for (size_t serial = 0; serial < count; ++serial) {
        double kind = rng.unit();
        if (serial == count / 2)
            kind = 0; // every archive, the smallest too, holds at least one map
        if (kind < 0.06)
            std::snprintf(name, sizeof name, "maps/%s%s%zu.bsp", prefix, rng.pick(kMapStems),
                          serial);
        else if (kind < 0.55)
            std::snprintf(name, sizeof name, "textures/%s/%s_%zu.%s", rng.pick(kTextureSets),
                          rng.pick(kWords), serial, rng.chance(0.5) ? "tga" : "jpg");
        else if (kind < 0.80)
            std::snprintf(name, sizeof name, "sound/%s/%s%zu.wav", rng.pick(kSoundFolders),
                          rng.pick(kWords), serial);
        else
            std::snprintf(name, sizeof name, "models/players/%s/%s_%zu.md3", rng.pick(kWords),
                          rng.pick(kWords), serial);
        size_t size = rng.logUniform(8, 128);
        bool deflate = rng.chance(0.25);
        entries.push_back(
            {name, deflate ? scriptText(rng, size) : randomBytes(rng, size), deflate});
    }
    return entries;
}

size_t countMaps(const std::vector<ZipEntrySpec>& entries)
{
    size_t maps = 0;
    for (const ZipEntrySpec& entry : entries)
        maps += isMapName(entry.name);
    return maps;
}

void writeArchive(const std::string& path, const std::vector<ZipEntrySpec>& entries)
{
    if (!writeZip(path, entries))
        throw std::runtime_error("minizip could not write " + path);
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Reads back what the writer put in the end records (it writes no archive comment, so the
// 32-bit end record is the file's last 22 bytes, and a zip64 locator the 20 before them).
void inspectEndRecord(SweepArchive& archive)
{
    std::ifstream in(archive.path, std::ios::binary);
    in.seekg(-42, std::ios::end);
    unsigned char tail[42] = {};
    in.read(reinterpret_cast<char*>(tail), sizeof tail);
    if (!in)
        throw std::runtime_error("cannot read back " + archive.path);
    auto le32 = [&](size_t at) {
        return uint32_t(tail[at]) | uint32_t(tail[at + 1]) << 8 | uint32_t(tail[at + 2]) << 16 |
               uint32_t(tail[at + 3]) << 24;
    };
    if (le32(20) != 0x06054b50)
        throw std::runtime_error("no end record where expected in " + archive.path);
    archive.zip64 = le32(0) == 0x07064b50;
    archive.countSaturated = (uint32_t(tail[30]) | uint32_t(tail[31]) << 8) == 0xffff;
}

// The game's program (a program that can be run; it is never started) and the settings that
// point the launcher at the game, as the launcher writes them.
GameFolder makeGameFolder(const std::string& root, const std::string& name)
{
    GameFolder game;
    game.gamePath = root + "/" + name;
    game.configHome = root + "/" + name + "-config";
    game.settingsFolder = game.configHome + "/Kroveth";
    game.base.folder = game.gamePath + "/baseq3";
    game.base.looseMapsFolder = game.base.folder + "/maps";
    fs::create_directories(game.base.looseMapsFolder);
    fs::create_directories(game.settingsFolder);
    writeFile(game.gamePath + "/quake3.exe", "#!/bin/sh\n");
    fs::permissions(game.gamePath + "/quake3.exe", fs::perms::owner_all);
    writeFile(game.settingsFolder + "/KrovethPerm.ini",
              "[Options]\r\nQ3Path=" + game.gamePath + "\r\n");
    return game;
}

// A game whose base folder holds `count` archives of 20 to 40 entries like the 1,000-archive
// set's, each entry cut to a few bytes, and 5 loose maps.
GameFolder makeArchiveGame(const std::string& root, size_t count, uint64_t seed)
{
    GameFolder game = makeGameFolder(root, "game-" + std::to_string(count));
    char label[64];
    std::snprintf(label, sizeof label, "%zu archives + 5 loose maps", count);
    game.base.label = label;
    Rng rng(seed);
    char name[96];
    for (size_t i = 0; i < count; ++i) {
        std::vector<ZipEntrySpec> entries = smallArchiveEntries(rng, i);
        for (ZipEntrySpec& entry : entries)
            if (entry.data.size() > 48)
                entry.data.resize(48);
        std::snprintf(name, sizeof name, "/%s-pack-%04zu.pk3", rng.pick(kWords), i);
        std::string path = game.base.folder + name;
        writeArchive(path, entries);
        game.base.entries += entries.size();
        game.base.expectedMaps += countMaps(entries);
        game.base.bytes += fs::file_size(path);
        ++game.base.archives;
    }
    for (size_t i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "/loose%zu%s.bsp", i, rng.pick(kMapStems));
        writeFile(game.base.looseMapsFolder + name, binaryModelData(rng, 512, "IBSP"));
        ++game.base.expectedMaps;
    }
    return game;
}

} // namespace

GameFolder makeLaunchSettings(const GameFolder& game, const std::string& program)
{
    GameFolder launch = game;
    launch.configHome = game.gamePath + "-launch-config";
    launch.settingsFolder = launch.configHome + "/Kroveth";
    fs::create_directories(launch.settingsFolder);
    writeFile(launch.settingsFolder + "/" + std::string(kPermanentSettingsFile),
              "[" + std::string(kOptionsSection) + "]\r\n" + std::string(kGamePath.name) + "=" +
                  game.gamePath + "\r\n" + std::string(kGameExe.name) + "=" + program + "\r\n");
    // The launch starts a listen server (the game tab's default), which needs a map: the first
    // loose one.
    std::string map;
    for (const fs::directory_entry& entry : fs::directory_iterator(game.base.looseMapsFolder))
        if (isMapName(entry.path().filename().string()) &&
            (map.empty() || entry.path().stem().string() < map))
            map = entry.path().stem().string();
    if (map.empty())
        throw std::runtime_error("no loose map in " + game.base.looseMapsFolder);
    writeFile(launch.settingsFolder + "/" + std::string(kSettingsFile),
              "[" + std::string(kSettingsSection) + "]\r\n" + std::string(kExitOnLaunch.name) +
                  "=1\r\n" + std::string(kMap.name) + "=" + map + "\r\n");
    return launch;
}

BenchFixtures generateFixtures(const std::string& root)
{
    BenchFixtures fixtures;
    fixtures.root = root;

    // The 1,000 small archives are the base folder of a game, so that the launcher can start
    // over the very files the catalogue walk reads.
    fixtures.manyArchivesGame = makeGameFolder(root, "game-1000");
    CatalogueFolder& small = fixtures.smallArchives;
    small.label = "1,000 small archives + 200 loose maps";
    small.folder = fixtures.manyArchivesGame.base.folder;
    small.looseMapsFolder = fixtures.manyArchivesGame.base.looseMapsFolder;
    Rng smallRng(0x6b726f7665746801ull);
    char name[96];
    for (size_t i = 0; i < 1000; ++i) {
        std::vector<ZipEntrySpec> entries = smallArchiveEntries(smallRng, i);
        std::snprintf(name, sizeof name, "/%s-pack-%03zu.pk3", smallRng.pick(kWords), i);
        std::string path = small.folder + name;
        writeArchive(path, entries);
        small.entries += entries.size();
        small.expectedMaps += countMaps(entries);
        small.bytes += fs::file_size(path);
        ++small.archives;
    }
    // Loose maps, with the bot files that sit beside them and must not be listed.
    for (size_t i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "/loose%03zu%s", i, smallRng.pick(kMapStems));
        std::string stem = small.looseMapsFolder + name;
        writeFile(stem + ".bsp", binaryModelData(smallRng, smallRng.logUniform(256, 2048), "IBSP"));
        if (i % 10 == 0)
            writeFile(stem + ".aas", binaryModelData(smallRng, 512, "EAAS"));
        ++small.expectedMaps;
    }

    fixtures.manyArchivesGame.base = small;

    // A game as most players have it: a few archives and a few loose maps.
    GameFolder& few = fixtures.fewArchivesGame;
    few = makeGameFolder(root, "game-3");
    few.base.label = "3 archives + 5 loose maps";
    Rng fewRng(0x6b726f7665746804ull);
    for (size_t i = 0; i < 3; ++i) {
        std::vector<ZipEntrySpec> entries;
        // About 30 entries and at least one map, as in the packs of the large folder.
        while (entries.size() < 28 || countMaps(entries) == 0)
            entries = smallArchiveEntries(fewRng, 1000 + i);
        std::snprintf(name, sizeof name, "/pak%zu.pk3", i);
        std::string path = few.base.folder + name;
        writeArchive(path, entries);
        few.base.entries += entries.size();
        few.base.expectedMaps += countMaps(entries);
        few.base.bytes += fs::file_size(path);
        ++few.base.archives;
    }
    for (size_t i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "/q3kv%zu%s.bsp", i, fewRng.pick(kMapStems));
        writeFile(few.base.looseMapsFolder + name,
                  binaryModelData(fewRng, fewRng.logUniform(256, 2048), "IBSP"));
        ++few.base.expectedMaps;
    }

    fixtures.scaleGames.push_back(makeArchiveGame(root, 100, 0x6b726f7665746805ull));
    fixtures.scaleGames.push_back(makeArchiveGame(root, 5000, 0x6b726f7665746806ull));

    CatalogueFolder& large = fixtures.largeArchives;
    large.label = "5 archives of 20,000 entries";
    large.folder = root + "/large";
    fs::create_directories(large.folder);
    Rng largeRng(0x6b726f7665746802ull);
    for (size_t i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "kv%zu", i);
        std::vector<ZipEntrySpec> entries = largeArchiveEntries(largeRng, 20000, name);
        std::string path = large.folder + "/textures-" + name + ".pk3";
        writeArchive(path, entries);
        large.entries += entries.size();
        large.expectedMaps += countMaps(entries);
        large.bytes += fs::file_size(path);
        ++large.archives;
    }

    fs::create_directories(root + "/sweep");
    Rng sweepRng(0x6b726f7665746803ull);
    for (size_t count : {10, 100, 1000, 10000, 100000}) {
        SweepArchive archive;
        archive.entries = count;
        archive.path = root + "/sweep/sweep-" + std::to_string(count) + ".pk3";
        std::vector<ZipEntrySpec> entries = largeArchiveEntries(sweepRng, count, "sw");
        writeArchive(archive.path, entries);
        archive.expectedMaps = countMaps(entries);
        inspectEndRecord(archive);
        fixtures.sweep.push_back(archive);
    }
    return fixtures;
}
