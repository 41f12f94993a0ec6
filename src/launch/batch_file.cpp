#include "launch/batch_file.h"
#include "launch/game_arguments.h"
#include "launch/game_start.h"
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

std::string WrappedShellScriptContent(std::string_view gameFolder, const GameStart& start,
                                      std::string_view version)
{
    std::string content = "#!/bin/sh\n# Created with Kroveth v";
    content += version;
    content += "\ncd ";
    content += ShellQuote(gameFolder);
    content += " || exit 1\nexec ";
    content += GameStartShellLine(start, true);
    content += '\n';
    return content;
}

std::string WrappedBatchFileContent(std::string_view gameFolder, std::string_view commandLine,
                                    std::string_view version, const ExportLaunch& how)
{
    std::string content = BatchFileContent(gameFolder, commandLine, version);
    if (!how.start)
        return content;
    std::string lines;
    for (const EnvironmentChange& change : how.start->environment) {
        std::string value = change.value.value_or("");
        if (value.find_first_of(std::string_view("\"\r\n\0", 4)) != std::string::npos) {
            lines += "rem The variable " + change.name +
                     " is left out: its value cannot be written in a batch file.\r\n";
            continue;
        }
        std::string escaped;
        for (char c : value)
            escaped += c == '%' ? std::string("%%") : std::string(1, c);
        lines += "set \"" + change.name + "=" + escaped + "\"\r\n";
    }
    if (!how.launchThrough.empty() &&
        how.launchThrough.find_first_of("\r\n") == std::string::npos) {
        bool onlyEnvironment = true;
        for (const ShellWord& word : SplitShellWords(how.launchThrough).words)
            onlyEnvironment = onlyEnvironment && !AssignmentName(word).empty();
        if (!onlyEnvironment)
            lines += "rem Not in this file: the launch wrapper " + how.launchThrough +
                     ", a program of the system the file was made on.\r\n";
    }
    // After the "rem Created with" line.
    size_t at = content.find('\n', content.find("rem Created with"));
    content.insert(at + 1, lines);
    return content;
}

bool WriteExportFile(const std::string& file, std::string_view gameFolder,
                     const std::string& program, const std::string& commandLine, bool shellScript,
                     std::string_view version, const ExportLaunch& how)
{
    std::string content =
        how.start     ? shellScript ? WrappedShellScriptContent(gameFolder, *how.start, version)
                                    : WrappedBatchFileContent(gameFolder, commandLine, version, how)
            : shellScript ? ShellScriptContent(gameFolder, program, GameArguments(commandLine), version)
                      : BatchFileContent(gameFolder, commandLine, version);
    std::set<std::string> cvars = CvarsSetBy(commandLine);
    bool secret = false;
    for (const char* name : {"password", "g_password", "rconpassword", "sv_privatepassword"})
        secret = secret || cvars.contains(name);
    return platform::replaceFile(file, content, shellScript ? 0700 : secret ? 0600 : -1);
}
