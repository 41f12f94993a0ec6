#include "launch/batch_file.h"
#include "launch/game_arguments.h"
#include "launch/launch_command.h"
#include "platform/file_io.h"

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool hasDriveLetter(std::string_view folder)
{
    return folder.size() >= 2 && isAsciiLetter(folder[0]) && folder[1] == ':';
}

} // namespace

std::string BatchFileContent(std::string_view gameFolder, std::string_view commandLine,
                             std::string_view version)
{
    std::string content = "@echo off\r\n";
    // A line feed alone here, as batch files written by earlier versions had it.
    content += "rem Created with Kroveth v";
    content += version;
    content += "\n";
    if (hasDriveLetter(gameFolder)) {
        // cmd.exe's "cd" does not switch drives: switch first, then change the folder.
        content += gameFolder.substr(0, 2);
        content += "\r\ncd ";
        content += gameFolder.substr(2);
        content += "\r\n";
    } else if (gameFolder.find(' ') != std::string_view::npos) {
        content += "cd \"";
        content += gameFolder;
        content += "\"\r\n";
    } else {
        content += "cd ";
        content += gameFolder;
        content += "\r\n";
    }
    content += "quake3.exe ";
    content += commandLine;
    content += "\r\n";
    return content;
}

std::string ShellQuote(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string ShellScriptContent(std::string_view gameFolder, std::string_view program,
                               const std::vector<std::string>& arguments, std::string_view version)
{
    std::string content = "#!/bin/sh\n# Created with Kroveth v";
    content += version;
    content += "\ncd ";
    content += ShellQuote(gameFolder);
    content += " || exit 1\nexec ";
    // A bare name would be looked up in PATH; the game's own program is in the game folder.
    if (program.find('/') == std::string_view::npos)
        content += ShellQuote("./" + std::string(program));
    else
        content += ShellQuote(program);
    for (const std::string& argument : arguments) {
        content += ' ';
        content += ShellQuote(argument);
    }
    content += '\n';
    return content;
}

bool WriteExportFile(const std::string& file, std::string_view gameFolder,
                     const std::string& program, const std::string& commandLine, bool shellScript,
                     std::string_view version)
{
    std::string content =
        shellScript ? ShellScriptContent(gameFolder, program, GameArguments(commandLine), version)
                    : BatchFileContent(gameFolder, commandLine, version);
    std::set<std::string> cvars = CvarsSetBy(commandLine);
    bool secret = false;
    for (const char* name : {"password", "g_password", "rconpassword", "sv_privatepassword"})
        secret = secret || cvars.contains(name);
    return platform::replaceFile(file, content, shellScript ? 0700 : secret ? 0600 : -1);
}
