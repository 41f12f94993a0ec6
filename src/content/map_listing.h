#pragma once

#include "content/map_index.h"

#include <string>
#include <string_view>
#include <vector>

// What the Maps dialog shows of the map index and how it filters it, as plain functions.

// The name the arena records give the engine's game type number (g_gametype): "ffa" for 0,
// "tourney", "single", "team", "ctf", then the team and elimination types of Team Arena and
// OpenArena; empty for a number they have no name for.
std::string_view ArenaGameType(int gameType);

// The game types the filter offers after "All": the engine's ones that a record lists or that
// `wanted` names, in the engine's order, then any other type a record lists, by name.
std::vector<std::string> FilterGameTypes(const std::vector<MapIndexEntry>& maps,
                                         std::string_view wanted);

// Whether a map passes the filters: `text` found, in any case, in its file name or its long
// name (empty text: every map), and `type` among its record's types (empty: any type). A map
// without a record passes every type: nothing says what it is for.
bool MapMatches(const MapIndexEntry& map, std::string_view text, std::string_view type);

// The name a tile leads with: the record's long name, else the file name.
std::string MapTitle(const MapIndexEntry& map);
// A tile's caption: the title, the file name under it when that differs, and the copies' note.
std::string TileCaption(const MapIndexEntry& map);
// Where a copy lies, for a person: the archive's file name, or the loose file's path.
std::string CopyPlace(const GameFileSource& copy);
// The same for the copy the engine plays.
std::string PlayedCopyPlace(const MapIndexEntry& map);
// Empty for a map found once; else "2 copies; plays pak6-patch088.pk3".
std::string CopiesNote(const MapIndexEntry& map);
