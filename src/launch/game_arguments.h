#pragma once

#include <string>
#include <string_view>
#include <vector>

// The game's command line on Linux. On Windows the game receives the command text as it is;
// here it receives arguments, which the engines of this family join again with blanks, putting
// double quotes back only around arguments that hold a blank, before splitting the text at "+"
// and running each command through their console (where ";" separates commands and "//"
// starts a comment). These functions make the game see what it would see on Windows.

// The arguments for the game: the command text split by the Windows C runtime's rules; an
// argument that was quoted and holds ";", "+", "//" or "/*" but no blank keeps its double quotes,
// and a quoted empty argument stays "" so that it is not lost when the engine joins the arguments.
std::vector<std::string> GameArguments(std::string_view commandLine);

// The command text the engine rebuilds from its arguments: each argument followed by a blank,
// an argument holding a blank enclosed in double quotes.
std::string EngineCommandText(const std::vector<std::string>& arguments);

// What the game keeps of its command text: the first 1,023 characters and at most 31 "+"
// commands (counted where the engine splits: at "+" outside double quotes, and at CR and LF).
inline constexpr size_t kEngineMaxCommandLength = 1023;
inline constexpr size_t kEngineMaxCommands = 31;

struct EngineLimits {
    size_t length = 0;   // of the command text the engine rebuilds
    size_t commands = 0; // "+" commands in it
    bool tooLong() const { return length > kEngineMaxCommandLength; }
    bool tooManyCommands() const { return commands > kEngineMaxCommands; }
};

EngineLimits CheckEngineLimits(std::string_view commandLine);

// A warning naming the length or the number of commands and the limit, one sentence for each
// limit passed; empty when the game keeps the whole command line.
std::string EngineLimitWarning(const EngineLimits& limits);
