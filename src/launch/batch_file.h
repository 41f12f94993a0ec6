#pragma once

#include <string>
#include <string_view>
#include <vector>

// Files that start the game without the launcher.

// A Windows batch file: "@echo off" (CR LF), "rem Created with Kroveth v<version>" (LF alone),
// then for a folder with a drive letter ("D:\\Games\\Quake3") the drive ("D:") and "cd" to the
// rest ("cd \\Games\\Quake3"), for any other folder one "cd" line with the whole folder, and
// "quake3.exe " followed by the command line; lines end in CR LF unless said otherwise.
std::string BatchFileContent(std::string_view gameFolder, std::string_view commandLine,
                             std::string_view version);

// A text quoted for a POSIX shell so that the shell expands nothing in it: single quotes, with
// each ' written as '\''.
std::string ShellQuote(std::string_view text);

// A POSIX shell script: "#!/bin/sh", "# Created with Kroveth v<version>", "cd" to the game
// folder (quoted; the script stops when that fails) and "exec" of the program with each argument
// quoted, so the program receives exactly these arguments. Lines end in LF.
std::string ShellScriptContent(std::string_view gameFolder, std::string_view program,
                               const std::vector<std::string>& arguments, std::string_view version);

struct GameStart;

// How the game starts when the player's wrapper, environment or the engine's sandbox change
// its start; nothing for the game's program as it is.
struct ExportLaunch {
    const GameStart* start = nullptr;
    std::string launchThrough; // the option as written, for the batch file's note
};

// The shell script's "exec" line runs the start's whole command, with env(1) for the
// environment.
std::string WrappedShellScriptContent(std::string_view gameFolder, const GameStart& start,
                                      std::string_view version);

// A batch file holds what cmd.exe can: "set" lines for the environment (a removed variable as
// "set NAME="), each % doubled; a value with a double quote or a line break and the wrapper
// itself (a program of this system, not of the Windows game's) are named in "rem" lines instead.
std::string WrappedBatchFileContent(std::string_view gameFolder, std::string_view commandLine,
                                    std::string_view version, const ExportLaunch& how);

// Writes an export: the shell script (runnable, 0700) or the batch file (0600 when the command
// line sets a password, which only its owner may read), whole or not at all and never through a
// link at the chosen name. False when it could not be written.
bool WriteExportFile(const std::string& file, std::string_view gameFolder,
                     const std::string& program, const std::string& commandLine, bool shellScript,
                     std::string_view version, const ExportLaunch& how = {});
