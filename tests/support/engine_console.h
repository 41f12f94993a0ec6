#pragma once

#include <string>
#include <string_view>
#include <vector>

// How an engine of the Quake III family reads its command line, as a test fixture: the text it
// rebuilds from its arguments on Linux, the commands it splits that text into at "+", and the
// tokens its console makes of each command (";" separating commands, "//" starting a comment,
// double quotes grouping). Tests compare what the game would run on Windows, given the command
// text itself, with what it runs here, given the launcher's arguments.
using ConsoleCommand = std::vector<std::string>; // the tokens of one console command

// The console commands the engine runs for a command text (Windows: the text as given).
std::vector<ConsoleCommand> EngineCommandsFromText(std::string_view commandText);
// The same for the arguments a Linux engine receives.
std::vector<ConsoleCommand> EngineCommandsFromArguments(const std::vector<std::string>& arguments);
