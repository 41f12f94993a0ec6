#include "launch/game_arguments.h"

#include "platform/process.h"

namespace {

// Whether the engine, seeing this argument without its quotes, would cut it where the quotes
// protected it on Windows: at "+" into commands, at ";" in the console, at "//" or "/*" as a
// comment, at a tab between words.
bool needsItsQuotes(const std::string& text)
{
    if (text.find(' ') != std::string::npos)
        return false; // the engine quotes it again itself
    // The console also splits at tabs and the other control characters, which the engine does
    // not quote again.
    for (char c : text)
        if (static_cast<unsigned char>(c) < ' ')
            return true;
    return text.find_first_of(";+") != std::string::npos || text.find("//") != std::string::npos ||
           text.find("/*") != std::string::npos;
}

} // namespace

std::vector<std::string> GameArguments(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    for (platform::CommandLineArgument& argument : platform::splitCommandLine(commandLine)) {
        if (argument.quoted && argument.text.empty())
            arguments.emplace_back("\"\"");
        else if (argument.quoted && needsItsQuotes(argument.text))
            arguments.push_back("\"" + argument.text + "\"");
        else
            arguments.push_back(std::move(argument.text));
    }
    return arguments;
}

std::string EngineCommandText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (argument.find(' ') != std::string::npos)
            text += "\"" + argument + "\"";
        else
            text += argument;
        text += ' ';
    }
    return text;
}

EngineLimits CheckEngineLimits(std::string_view commandLine)
{
    const std::string text = EngineCommandText(GameArguments(commandLine));
    EngineLimits limits;
    limits.length = text.size();
    bool inQuotes = false;
    for (char c : text) {
        if (c == '"')
            inQuotes = !inQuotes;
        if ((c == '+' && !inQuotes) || c == '\n' || c == '\r')
            ++limits.commands;
    }
    return limits;
}

std::string EngineLimitWarning(const EngineLimits& limits)
{
    std::string warning;
    if (limits.tooLong())
        warning = "The command line is " + std::to_string(limits.length) +
                  " characters long; the game keeps only the first " +
                  std::to_string(kEngineMaxCommandLength) + ".";
    if (limits.tooManyCommands()) {
        if (!warning.empty())
            warning += ' ';
        warning += "The command line holds " + std::to_string(limits.commands) +
                   " commands; the game runs only the first " + std::to_string(kEngineMaxCommands) +
                   ".";
    }
    return warning;
}
