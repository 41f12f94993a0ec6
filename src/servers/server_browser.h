#pragma once

// What the Find Servers dialog shows, as plain functions of the records a finder gathered: which
// servers pass the filters, in which order, and the texts of their rows. No Qt.

#include "servers/server_finder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

// The table's columns, in their order.
enum BrowserColumn : int {
    ColumnName,
    ColumnMap,
    ColumnGameType,
    ColumnPlayers,
    ColumnBots,
    ColumnPing,
    ColumnMod,
    ColumnPassword,
    ColumnAddress,
    ColumnCount
};
std::string_view ColumnTitle(int column);

struct BrowserFilter {
    std::string text; // in the name, map, game type, mod or address, without regard to case
    bool hideEmpty = false;
    bool hideFull = false;
    bool hidePassword = false;
    // Only the servers that play this mod ("" for the base game, which `baseDir` also names).
    std::optional<std::string> modOnly;
    std::string baseDir; // "BASEQ3", "BASEOA"
};

struct BrowserSort {
    int column = ColumnPing;
    bool ascending = true;
};

// Whether the table lists the server: it has answered and passes every filter.
bool Passes(const ServerRecord& record, const BrowserFilter& filter);
// The records the table lists, in its order: the indexes of `records` that pass, sorted by the
// column (numbers as numbers, names without colour codes or case), ties by name then address.
std::vector<size_t> ListedRows(const std::vector<const ServerRecord*>& records,
                               const BrowserFilter& filter, const BrowserSort& sort);
// A row's texts, one per column.
std::vector<std::string> RowTexts(const ServerRecord& record);

// The mod a server plays as a Game Dir: empty for the base game (no mod, or the base folder's
// own name).
std::string ServerMod(const ServerSummary& summary, std::string_view baseDir);

// The masters asked for the game of base folder `baseDir`: the game's own (unless
// `withGameMaster` is false), the option MasterServer when it names another, and the further
// ones of BrowserMasters (separated by blanks, commas or semicolons); each once, without regard
// to case.
std::vector<std::string> BrowserMasterList(std::string_view baseDir, std::string_view masterServer,
                                           std::string_view furtherMasters,
                                           bool withGameMaster = true);
// The master protocol of the game: 71 for OpenArena, 68 for Quake III and ioquake3.
int BrowserProtocol(std::string_view baseDir);

} // namespace servers
