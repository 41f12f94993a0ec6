#pragma once

// The maps of a game as a player browses them: each map's copies, the copy the engine plays,
// its levelshot and its arena record (long name, game types, bots, suggested limits).

#include "content/game_layout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One map's record in scripts/arenas.txt or scripts/*.arena: { map "q3dm1" longname "..." ... }
struct ArenaRecord {
    std::string map;                // lower-case as written in the record's "map" key
    std::string longName;           // colour codes stripped
    std::vector<std::string> types; // "ffa", "tourney", "team", "ctf", ... lower case, as listed
    std::vector<std::string> bots;  // from "bots"
    int fragLimit = -1;             // "fraglimit", -1 when absent or not a number
    int timeLimit = -1;             // "timelimit"
};
// A tolerant parser: // and /* */ comments, quoted and bare values, tabs, unknown keys skipped,
// unterminated quotes or braces end the record list without crashing; at most `maxRecords`.
std::vector<ArenaRecord> ParseArenaText(std::string_view text, size_t maxRecords = 4096);

// Where a file of the game lies: a loose file (archivePath empty, path = the file) or an entry of
// an archive (archivePath = the .pk3, entry = its name inside, as stored; path = "<archive
// path>/<entry>", for showing).
struct GameFileSource {
    std::string archivePath;
    std::string entry;
    std::string path;
    bool inArchive() const { return !archivePath.empty(); }
};

struct MapIndexEntry {
    std::string name;                        // as box 1001 lists it ("q3dm1")
    std::vector<GameFileSource> copies;      // every copy of maps/<name>.bsp found
    size_t playedCopy = 0;                   // index into copies: the one the engine plays
    std::optional<GameFileSource> levelshot; // levelshots/<name>.tga, else .jpg: the engine's copy
    std::optional<ArenaRecord> arena;        // the record the engine would use
};

// Every map of the base folder and of `mod` (empty for none) in the game folder and the homes
// (the folders of EngineSearchFolders), one entry per map name (names compared without case),
// sorted by name without case. Reads archive directories and the arena scripts (each capped),
// never a picture.
std::vector<MapIndexEntry> BuildMapIndex(const GameLayout& layout, std::string_view mod);

// Reads a file of the game whole: a loose file, or an archive's entry inflated (stored or
// deflate), refusing more than `maxBytes` (by the directory's sizes and while inflating) and a
// CRC mismatch. False with nothing in `out` on any failure.
bool ReadGameFile(const GameFileSource& source, std::string& out, size_t maxBytes = 8u << 20);
