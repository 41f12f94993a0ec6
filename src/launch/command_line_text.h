#pragma once

#include <string>
#include <string_view>

// The texts the game's command line is made of, and how it is tidied.

// Replaces each pair of spaces by one, in one left-to-right pass (so four spaces become two),
// the way the command line is tidied before the game sees it. Pairs inside double quotes are
// left alone: they belong to a value, such as a password or a server name.
std::string CollapseDoubleSpaces(const std::string& text);

// The finished command line: " " + text with its pairs of spaces collapsed, then one leading
// and one trailing space removed.
std::string TidyCommandLine(const std::string& text);

// Whether a map box text names a demo: it ends with ".dm3", or with ".dm_" and the protocol
// number the game records with (".dm_68", ".dm_71"), in any case.
bool IsDemoName(std::string_view map);

// Whether a value can go between double quotes on the command line. A double quote, CR, LF or
// NUL in it would end the quotes or the line, and the game's console would run what follows
// as commands of its own. So would a backslash at its end: the command line is split into the
// game's arguments by the C runtime's rules, where a backslash before a double quote makes the
// quote a character of the value, and the value then runs on into the next command.
bool FitsBetweenQuotes(std::string_view value);

// What the player is told when a value cannot go between quotes; `what` names the field ("the
// host name").
std::string UnquotableValueMessage(std::string_view what);
inline constexpr std::string_view kUnquotableValueCaption = "Value Not Allowed";

// Whether a value can stand in the server's info string (host name, map, mod): the engine drops a
// value that holds ";" or "\\" ("Can't use keys or values with a ';'"), and the server then has
// no name, or no map.
bool FitsServerInfo(std::string_view value);
std::string ServerInfoValueMessage(std::string_view what);

// A map name as the engine's map commands take it: without a trailing ".bsp" (any case), which
// the engine adds itself ("maps/<name>.bsp").
std::string MapCommandName(std::string_view map);

// "+set fs_game \"<mod>\" ".
std::string ModPart(std::string_view gameDir);
// How a server starts its map. The engine's "map" turns the Single Player game type into Free
// For All; only "spmap" (and "spdevmap" with cheats) keeps it.
struct MapCommandChoice {
    bool cheats = false;
    bool singlePlayer = false;
};
// "map ", "devmap ", "spmap " or "spdevmap ".
std::string MapCommandWord(MapCommandChoice choice);
// "+demo \"<name>\" " for a demo, else "+" and the map command, the map without ".bsp", "\" ".
std::string MapPart(std::string_view map, MapCommandChoice choice);
