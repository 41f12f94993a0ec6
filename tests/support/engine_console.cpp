#include "support/engine_console.h"

#include <algorithm>

// A model written from how the engine behaves, on purpose apart from the launcher's code, so
// that tests check the one against the other.

namespace {

constexpr size_t kCommandLineBuffer = 1024; // the engine's buffer for the whole command line
constexpr size_t kMaxConsoleLines = 32;     // the part before the first "+" counts as one

// Com_ParseCommandLine: cuts at "+" outside double quotes and at every CR or LF. Once the table
// is full the engine stops cutting, so the last line keeps the rest of the text, "+" and all.
std::vector<std::string_view> consoleLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            inQuotes = !inQuotes;
        if ((c == '+' && !inQuotes) || c == '\n' || c == '\r') {
            if (lines.size() + 1 == kMaxConsoleLines)
                break;
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Cbuf_Execute: a console line holds commands separated by ";" outside double quotes (the
// count of quotes starts again with each command) and by line ends.
std::vector<std::string_view> commandsOfLine(std::string_view line)
{
    std::vector<std::string_view> commands;
    size_t start = 0;
    int quotes = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"')
            ++quotes;
        if ((c == ';' && quotes % 2 == 0) || c == '\n' || c == '\r') {
            commands.push_back(line.substr(start, i - start));
            start = i + 1;
            quotes = 0;
        }
    }
    commands.push_back(line.substr(start));
    return commands;
}

// Cmd_TokenizeString: blanks and control characters separate tokens, "//" ends the command,
// /* */ is skipped, a double quote starts a token that runs to the next one (without them), and
// a plain token ends at a blank, a double quote or a comment.
ConsoleCommand tokenize(std::string_view command)
{
    auto at = [&](size_t i) -> unsigned char { return i < command.size() ? command[i] : 0; };
    auto commentAt = [&](size_t i) {
        return at(i) == '/' && (at(i + 1) == '/' || at(i + 1) == '*');
    };

    ConsoleCommand tokens;
    size_t i = 0;
    for (;;) {
        for (;;) {
            while (i < command.size() && at(i) <= ' ')
                ++i;
            if (i >= command.size() || (at(i) == '/' && at(i + 1) == '/'))
                return tokens;
            if (!(at(i) == '/' && at(i + 1) == '*'))
                break;
            // The engine looks for the closing "*/" from the "*" of the opening one on.
            size_t close = command.find("*/", i + 1);
            if (close == std::string_view::npos)
                return tokens;
            i = close + 2;
        }

        if (at(i) == '"') {
            size_t close = command.find('"', i + 1);
            tokens.emplace_back(command.substr(
                i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
            if (close == std::string_view::npos)
                return tokens;
            i = close + 1;
            continue;
        }

        size_t start = i;
        while (at(i) > ' ' && at(i) != '"' && !commentAt(i))
            ++i;
        tokens.emplace_back(command.substr(start, i - start));
    }
}

} // namespace

std::vector<ConsoleCommand> EngineCommandsFromText(std::string_view commandText)
{
    // The engine copies the text into its buffer as a C string, keeping what fits.
    commandText = commandText.substr(0, commandText.find('\0'));
    commandText = commandText.substr(0, std::min(commandText.size(), kCommandLineBuffer - 1));

    std::vector<ConsoleCommand> commands;
    std::vector<std::string_view> lines = consoleLines(commandText);
    for (size_t line = 1; line < lines.size(); ++line) // the part before any "+" is no command
        for (std::string_view command : commandsOfLine(lines[line]))
            if (ConsoleCommand words = tokenize(command); !words.empty())
                commands.push_back(std::move(words));
    return commands;
}

std::vector<ConsoleCommand> EngineCommandsFromArguments(const std::vector<std::string>& arguments)
{
    // How the Linux engine rebuilds its command text from argv[1..].
    std::string text;
    for (const std::string& argument : arguments) {
        const bool withBlank = std::find(argument.begin(), argument.end(), ' ') != argument.end();
        if (withBlank)
            text.push_back('"');
        text.append(argument);
        if (withBlank)
            text.push_back('"');
        text.push_back(' ');
    }
    return EngineCommandsFromText(text);
}
