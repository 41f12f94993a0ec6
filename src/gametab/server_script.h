#pragma once

#include "gametab/game_settings.h"

#include <string>
#include <string_view>
#include <vector>

// What the "&General" tab tells the game. A server gets a console script, "kro_bmap.cfg" in
// the base folder, run with "+exec"; when that script cannot be written, the same settings go
// on the command line. A client gets its password and the server to connect to.

inline constexpr std::string_view kServerScriptName = "kro_bmap.cfg";
inline constexpr std::string_view kServerScriptCommand = "+exec \"kro_bmap.cfg\" ";

// The script's path relative to the game folder: the base folder, a backslash, the name.
std::string ServerScriptPath(std::string_view baseDir);

// The script's lines before the password, each under its condition.
std::vector<std::string> ServerScriptLines(const GameSettings& settings,
                                           std::string_view masterServer);
// The password lines: "set password" (what clients of this game send) and "set g_password"
// (what the server itself demands; without it the server would stay open).
std::vector<std::string> ServerPasswordLines(std::string_view password);
// "set rconpassword "..."": the server's remote-console password, only ever in the script.
std::string ServerRconPasswordLine(std::string_view password);
// The file's text: every line followed by CR LF, nothing after the last.
std::string ScriptText(const std::vector<std::string>& lines);
// The cvar a script line sets ("set sv_hostname ..." gives "sv_hostname"), in lower case; empty
// for a line that sets none.
std::string ScriptLineCvar(std::string_view line);

// The master server a public server announces itself to when the player named none: the one of
// the game's own community ("BASEOA" is OpenArena).
std::string DefaultMasterServer(std::string_view baseDir);

// The client's fragment: the password when one is used, and "+connect" to the address (with
// ":port" after its closing quote) when there is one.
std::string ClientFragment(const GameSettings& settings, std::string_view address);

// How the pure setting of the command-line form ends up.
enum class PureChoice { On, Off, AskToTurnOff };
PureChoice ServerPureChoice(const GameSettings& settings, std::string_view gameDir,
                            bool pureConfirm);
// The server's settings on the command line, for when the script cannot be written; `pureOff`
// is the final pure setting. The password, when used, goes as "+set password" and
// "+set g_password".
std::string ServerFragment(const GameSettings& settings, std::string_view masterServer,
                           bool pureOff);
