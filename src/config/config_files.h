#pragma once

#include "platform/process.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's config scripts (.cfg) for the "&Edit <config>" button and menus: which config the
// button opens, how the player's editor is started on one, and the files a new config touches.
// Paths here are Linux paths (already resolved by the caller, absolute where said).

// The config the button opens with a plain click: the first of tobren.cfg, corvin.cfg,
// pellam.cfg, custom.cfg, user.cfg, autoexec.cfg, q3config.cfg that exists in `baseFolder`
// (any case), as its display name ("tobren.cfg", "corvin.cfg", "pellam.cfg", "Custom.cfg",
// "User.cfg", "Autoexec.cfg", "Q3Config.cfg"); empty when there is none. A folder of such a
// name does not count.
std::string FindEditConfigName(const std::string& baseFolder);

// The button's caption for that name: "&Edit \"<name>\"", or "No .cfg Found" when it is empty.
std::string EditConfigCaption(std::string_view name);

// The configured editor's start for a config file at `path` (absolute, its spelling on disk):
// `program` ("CfgEditProgram") split into arguments by the Windows C runtime rules; "%1" is
// replaced inside every argument by the path (so a path with blanks stays one argument); with
// no "%1" anywhere the path is one more argument. The path itself is never split again. The
// first argument is the program; a name without a "/" is looked up in PATH (the first
// executable file of that name; the bare name when there is none, so the start reports why).
// Nothing when the text holds no program.
std::optional<platform::ProcessSpec> EditorCommand(std::string_view program,
                                                   const std::string& path);

// The editors of the player's environment for a file, in the order they are tried when the
// desktop has no program for .cfg files: $VISUAL, then $EDITOR (each a command as a shell would
// hold it, "code --wait" or "vim"). An editor that runs in a terminal (vi, vim, nvim, nano, ...)
// is started in the desktop's terminal emulator: "x-terminal-emulator -e <editor> <file>".
// Variables that are unset, empty or name no program on PATH give nothing.
std::vector<platform::ProcessSpec> EnvironmentEditors(const std::string& path, const char* visual,
                                                      const char* editor);

// How a config's file name goes into the extra arguments after "+exec " so that the game runs
// exactly one "exec" of that name: as it is, or in double quotes when it holds a blank, "+",
// ";", "//" or "/*" (where the engine would cut it). Empty when it cannot be passed: it is
// empty, holds a double quote or a control character (a line break cuts the engine's command
// text even inside quotes), or would be quoted and ends with a backslash (which would take the
// closing quote into the name). Bytes beyond ASCII (UTF-8 names) are fine.
std::string ExecConfigArgument(std::string_view name);
// Whether ExecConfigArgument can pass the name.
bool IsExecOfferableConfig(std::string_view name);
// The grayed line of a "+exec" menu that leaves out `count` (at least one) such configs:
// "(1 config not offered: its name cannot be passed to the game)", or "(<count> configs not
// offered: their names cannot be passed to the game)".
std::string HiddenConfigsText(size_t count);

// Whether a typed config name is a plain file name: not empty, no "/" or "\", not "." or "..",
// no ".." anywhere in it (the game refuses to open such names), no control character. Bytes
// beyond ASCII (UTF-8 names) are fine.
bool IsPlainConfigName(std::string_view name);

// The name proposed for a new config of a game dir whose folders (in each home and in the game
// folder) are `folders`: "autoexec.cfg" when none holds it; else, for a mod (`modName` not
// empty), "<modName>.cfg" when none holds that; else "custom.cfg" when none holds it; else
// "config.cfg". A name in any of the folders counts, since the engine runs only the copy it
// finds first; existence is tested without regard to case.
std::string ProposeConfigName(const std::vector<std::string>& folders, std::string_view modName);

// "<name>.cfg" unless the name already ends with ".cfg" in any case.
std::string WithConfigExtension(std::string name);

// The standard commands, "KroAutoInc.kcg" in `gameFolder`: its whole text, or empty when it is
// missing or unreadable.
inline constexpr std::string_view kAutoIncludeFile = "KroAutoInc.kcg";
std::string ReadAutoIncludeCommands(const std::string& gameFolder);
// Stores the commands, every line ending normalised to CR LF (a lone LF or CR becomes CR LF),
// written completely or not at all (temporary file and rename). False when it failed.
bool WriteAutoIncludeCommands(const std::string& gameFolder, std::string_view text);

// A new config's bytes: "//Created by Kroveth\r\n" followed by the commands, unchanged.
std::string NewConfigText(std::string_view commands);
// Creates the new config with NewConfigText, complete or not at all; it refuses to replace
// anything of that name, also in another case. False when it cannot be created or written.
bool WriteNewConfig(const std::string& path, std::string_view commands);

// Adds CR LF and `line` at the end of the existing file at `path`, keeping every other byte;
// written to a temporary file and renamed into place. A line already there as a whole line
// (compared exactly, ignoring the line end) is not added again, and that counts as success.
// False when the file does not exist or cannot be written.
bool AppendToAutoexec(const std::string& path, std::string_view line);
