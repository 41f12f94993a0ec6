#include "launch/launch_wrapper.h"

#include "launch/batch_file.h"
#include "platform/paths.h"

#include <unordered_map>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Characters a shell reads as themselves anywhere in a word.
bool isShellPlain(char c)
{
    return isNameChar(c) || std::string_view("@%+=:,./-").find(c) != std::string_view::npos;
}

std::string shellWord(const std::string& word, bool quoteAll)
{
    if (quoteAll || word.empty())
        return ShellQuote(word);
    for (char c : word)
        if (!isShellPlain(c))
            return ShellQuote(word);
    return word;
}

} // namespace

ShellWords SplitShellWords(std::string_view text)
{
    ShellWords result;
    if (text.find('\0') != std::string_view::npos) {
        result.error = "It holds a NUL character.";
        return result;
    }
    ShellWord word;
    bool inWord = false;
    bool quoted = false; // quoting took part in the current word
    auto plain = [&](char c) {
        word.text += c;
        if (!quoted)
            word.unquotedPrefix = word.text.size();
        inWord = true;
    };
    auto literal = [&](char c) {
        quoted = true;
        word.text += c;
        inWord = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (isBlank(c)) {
            if (inWord)
                result.words.push_back(std::move(word));
            word = {};
            inWord = quoted = false;
        } else if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos) {
                result.error = "A single quote (') is not closed.";
                result.words.clear();
                return result;
            }
            quoted = inWord = true;
            word.text.append(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            quoted = inWord = true;
            size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size() &&
                    std::string_view("$`\"\\\n").find(text[j + 1]) != std::string_view::npos) {
                    if (text[j + 1] != '\n')
                        word.text += text[j + 1];
                    ++j;
                } else {
                    word.text += text[j];
                }
            }
            if (j >= text.size()) {
                result.error = "A double quote (\") is not closed.";
                result.words.clear();
                return result;
            }
            i = j;
        } else if (c == '\\' && i + 1 < text.size()) {
            if (text[i + 1] != '\n')
                literal(text[i + 1]);
            ++i;
        } else {
            plain(c);
        }
    }
    if (inWord)
        result.words.push_back(std::move(word));
    return result;
}

std::string AssignmentName(const ShellWord& word)
{
    size_t equals = word.text.find('=');
    if (equals == std::string::npos || equals == 0 || equals >= word.unquotedPrefix ||
        !isNameStart(word.text[0]))
        return {};
    for (size_t i = 1; i < equals; ++i)
        if (!isNameChar(word.text[i]))
            return {};
    return word.text.substr(0, equals);
}

EnvironmentLines ParseEnvironmentLines(std::string_view text)
{
    EnvironmentLines result;
    ShellWords words = SplitShellWords(text);
    if (!words.error.empty()) {
        result.error = words.error;
        return result;
    }
    for (const ShellWord& word : words.words) {
        std::string name = AssignmentName(word);
        if (name.empty()) {
            result.error = "\"" + word.text + "\" is not of the form NAME=value.";
            result.changes.clear();
            return result;
        }
        std::string value = word.text.substr(name.size() + 1);
        if (value.empty())
            result.changes.push_back({name, std::nullopt});
        else
            result.changes.push_back({name, value});
    }
    return result;
}

LaunchPlan PlanLaunch(std::string_view launchThrough, std::string_view environment,
                      const std::string& program, const std::vector<std::string>& arguments)
{
    LaunchPlan plan{program, arguments, {}, {}, {}};
    EnvironmentLines lines = ParseEnvironmentLines(environment);
    if (!lines.error.empty()) {
        plan.error = "The environment (option Environment) cannot be read. " + lines.error;
        return plan;
    }
    ShellWords words = SplitShellWords(launchThrough);
    if (!words.error.empty()) {
        plan.error = "The launch wrapper (option Launch through) cannot be read. " + words.error;
        return plan;
    }
    plan.environment = std::move(lines.changes);
    size_t i = 0;
    for (; i < words.words.size(); ++i) {
        std::string name = AssignmentName(words.words[i]);
        if (name.empty())
            break;
        plan.environment.push_back({name, words.words[i].text.substr(name.size() + 1)});
    }
    if (i == words.words.size())
        return plan;

    // "%command% -flag" runs the game itself first: no wrapper program to find.
    if (words.words[i].text != kCommandPlaceholder)
        plan.wrapper = words.words[i].text;
    std::vector<std::string> command;
    bool placed = false;
    for (; i < words.words.size(); ++i) {
        const std::string& word = words.words[i].text;
        if (word == kCommandPlaceholder) {
            command.push_back(program);
            command.insert(command.end(), arguments.begin(), arguments.end());
            placed = true;
        } else if (word.find(kCommandPlaceholder) != std::string::npos) {
            plan.error = "The launch wrapper (option Launch through) holds \"" + word +
                         "\": %command% can only stand as a word of its own.";
            return plan;
        } else {
            command.push_back(word);
        }
    }
    if (!placed) {
        command.push_back(program);
        command.insert(command.end(), arguments.begin(), arguments.end());
    }
    plan.program = command.front();
    plan.arguments.assign(command.begin() + 1, command.end());
    return plan;
}

std::string FindWrapperProgram(const std::string& name,
                               const std::vector<std::string>& searchFolders,
                               const std::string& workingFolder)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos) {
        std::string path = name.front() == '/' ? name : workingFolder + "/" + name;
        return platform::isExecutableFile(path) ? path : std::string();
    }
    for (const std::string& folder : searchFolders) {
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
        if (platform::isExecutableFile(path))
            return path;
    }
    return {};
}

std::string WrapperMissingMessage(std::string_view name)
{
    return "The launch wrapper \"" + std::string(name) +
           "\" was not found.\n\nCorrect the option Launch through on the options sheet "
           "(right-click the window, Options); the game was not started.";
}

std::vector<EnvironmentChange> FinalEnvironment(const std::vector<EnvironmentChange>& changes)
{
    std::vector<EnvironmentChange> result;
    std::unordered_map<std::string, size_t> index;
    for (const EnvironmentChange& change : changes) {
        auto [at, added] = index.try_emplace(change.name, result.size());
        if (added)
            result.push_back(change);
        else
            result[at->second].value = change.value;
    }
    return result;
}

std::string PlanShellLine(const LaunchPlan& plan, bool quoteAll)
{
    std::string line;
    std::vector<EnvironmentChange> changes = FinalEnvironment(plan.environment);
    if (!changes.empty()) {
        line = "env";
        for (const EnvironmentChange& change : changes)
            if (!change.value)
                line += " -u " + shellWord(change.name, quoteAll);
        for (const EnvironmentChange& change : changes)
            if (change.value)
                line += " " + shellWord(change.name + "=" + *change.value, quoteAll);
        line += ' ';
    }
    line += shellWord(plan.program, quoteAll);
    for (const std::string& argument : plan.arguments)
        line += " " + shellWord(argument, quoteAll);
    return line;
}
