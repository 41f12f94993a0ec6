#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The player's wrapper command ("Launch through") and environment ("Environment"), read without
// a shell. Only quoting is understood, as a POSIX shell reads it: blanks, tabs and line breaks
// separate words; '...' keeps everything literally; "..." keeps everything but \" \\ \$ \` and a
// backslash before a line break; a backslash outside quotes keeps the next character (and
// removes a line break). Nothing is expanded: $, backticks, ~, * and ? are plain characters, and
// ; | & < > are too, so no second command can hide in the text.

// One word and how much of its start was written without any quoting, which tells an
// assignment (VAR=value) from a word that only looks like one ("VAR=value" in quotes).
struct ShellWord {
    std::string text;
    size_t unquotedPrefix = 0;
};

struct ShellWords {
    std::vector<ShellWord> words;
    std::string error; // a sentence when the text cannot be read (an open quote); else empty
};

ShellWords SplitShellWords(std::string_view text);

// An environment change: a value to set, or none to remove the variable.
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const EnvironmentChange&) const = default;
};

// The name of an assignment word ("SDL_VIDEODRIVER" of SDL_VIDEODRIVER=wayland): a name of
// letters, digits and '_' not starting with a digit, written unquoted, before the first '='.
// Empty when the word is no assignment.
std::string AssignmentName(const ShellWord& word);

// The "Environment" option: NAME=value words separated by blanks (values may be quoted); NAME=
// removes the variable. Line breaks separate words too, but the settings file keeps the option
// on one line.
struct EnvironmentLines {
    std::vector<EnvironmentChange> changes;
    std::string error;
};
EnvironmentLines ParseEnvironmentLines(std::string_view text);

// What "Launch through" runs the game with: the command's words, where "%command%" stands for
// the game's program and its arguments.
inline constexpr std::string_view kCommandPlaceholder = "%command%";

// The program started and its environment, after the wrapper and the environment are applied.
struct LaunchPlan {
    std::string program; // the first word; a bare name is a wrapper still to be found on PATH
    std::vector<std::string> arguments;
    std::vector<EnvironmentChange> environment; // applied in order to the launcher's own
    std::string wrapper; // the wrapper's program as written, when one runs; empty otherwise
    std::string error;   // why the options cannot be used; nothing starts then
};

// The wrapper's leading VAR=value words set the environment (as a shell does: VAR= sets it
// empty). The first other word is the wrapper's program. Each word "%command%" is replaced by
// the game's program and arguments, each an argument of its own, as often as it stands (twice
// runs the game twice through the wrapper, as a shell would); without "%command%" the game's
// command is appended. A "%command%" inside a longer word is refused, since it cannot be
// replaced without a shell. A wrapper of assignments only starts the game itself. The
// environment lines come first, so the wrapper's assignments win over them. Neither option
// set: the game's program and arguments as they are, with no environment change.
LaunchPlan PlanLaunch(std::string_view launchThrough, std::string_view environment,
                      const std::string& program, const std::vector<std::string>& arguments);

// The absolute path of a wrapper program: a name with a '/' as it is (relative to
// `workingFolder`), a bare name in the first of `searchFolders` that holds it as an executable
// file. Empty when it is not found or cannot be run.
std::string FindWrapperProgram(const std::string& name,
                               const std::vector<std::string>& searchFolders,
                               const std::string& workingFolder);

// "The launch wrapper \"<name>\" was not found."
std::string WrapperMissingMessage(std::string_view name);

// The last change of each name, in the order the names first appear: what the changes come to.
std::vector<EnvironmentChange> FinalEnvironment(const std::vector<EnvironmentChange>& changes);

// The plan as one line a POSIX shell runs the same way: "env -u VAR NAME=value program
// arguments..." ("env" only when the environment changes), each word quoted where the shell
// would read it otherwise. `quoteAll` quotes every word, as the shell export does.
std::string PlanShellLine(const LaunchPlan& plan, bool quoteAll);
