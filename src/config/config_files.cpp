#include "config/config_files.h"

#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct EditConfig {
    std::string_view file;    // as the game writes it
    std::string_view display; // as the button shows it
};

// The order in which the edit button looks for a config: the players' own scripts first, the
// game's generated q3config.cfg last.
constexpr std::array<EditConfig, 7> kEditConfigs{{
    {"tobren.cfg", "tobren.cfg"},
    {"corvin.cfg", "corvin.cfg"},
    {"pellam.cfg", "pellam.cfg"},
    {"custom.cfg", "Custom.cfg"},
    {"user.cfg", "User.cfg"},
    {"autoexec.cfg", "Autoexec.cfg"},
    {"q3config.cfg", "Q3Config.cfg"},
}};

constexpr std::string_view kNewConfigHeader = "//Created by Kroveth\r\n";

std::string inFolder(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// Something of that name (any case) is in the folder: a file, a folder or even a dangling
// link, anything that keeps a new file of that name from being created.
bool takenNoCase(const std::string& folder, std::string_view name)
{
    struct stat st;
    return ::lstat(platform::resolvePath(inFolder(folder, name)).c_str(), &st) == 0;
}

// A file of that name (any case) that an editor can open: links followed, folders not.
bool fileExistsNoCase(const std::string& folder, std::string_view name)
{
    struct stat st;
    return ::stat(platform::resolvePath(inFolder(folder, name)).c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool isControl(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// Every "%1" in the text becomes `path`; the inserted path is not searched again, so a path
// that itself holds "%1" stays as it is.
std::string replacePlaceholder(std::string_view text, std::string_view path, bool& replaced)
{
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find("%1", from)) != std::string_view::npos; from = at + 2) {
        out.append(text.substr(from, at - from));
        out.append(path);
        replaced = true;
    }
    out.append(text.substr(from));
    return out;
}

// The program a bare name starts, found the way execvp finds it: the first regular,
// executable file of that name in the folders of PATH (an empty entry is the current folder).
// The name as it is when none is found, so the start fails and says why.
std::string findInPath(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    if (!variable)
        return name;
    std::string_view folders = variable;
    for (;;) {
        size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        std::string candidate = folder.empty() ? "./" + name : inFolder(std::string(folder), name);
        if (platform::isExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return name;
        folders.remove_prefix(colon + 1);
    }
}

// Whether the whole text holds `line` as one of its lines (split at CR LF, LF or CR).
bool hasLine(std::string_view text, std::string_view line)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (text.substr(start, end - start) == line)
            return true;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string FindEditConfigName(const std::string& baseFolder)
{
    // The base folder may hold thousands of archives: it is read once, not once per name, and
    // only the few names that spell a config are taken from it.
    const std::string folder = platform::resolvePath(baseFolder);
    for (const EditConfig& config : kEditConfigs)
        for (const std::string& name : platform::spellingsInFolder(folder, config.file))
            if (fileExistsNoCase(baseFolder, name))
                return std::string(config.display);
    return {};
}

std::string EditConfigCaption(std::string_view name)
{
    if (name.empty())
        return "No .cfg Found";
    return "&Edit \"" + std::string(name) + "\"";
}

std::optional<platform::ProcessSpec> EditorCommand(std::string_view program,
                                                   const std::string& path)
{
    std::vector<platform::CommandLineArgument> split = platform::splitCommandLine(program);
    if (split.empty() || split.front().text.empty())
        return std::nullopt;

    bool replaced = false;
    std::vector<std::string> words;
    words.reserve(split.size() + 1);
    for (const platform::CommandLineArgument& argument : split)
        words.push_back(replacePlaceholder(argument.text, path, replaced));
    if (!replaced)
        words.push_back(path);

    platform::ProcessSpec spec;
    spec.program = std::move(words.front());
    if (spec.program.find('/') == std::string::npos)
        spec.program = findInPath(spec.program);
    spec.arguments.assign(std::make_move_iterator(words.begin() + 1),
                          std::make_move_iterator(words.end()));
    return spec;
}

std::vector<platform::ProcessSpec> EnvironmentEditors(const std::string& path, const char* visual,
                                                      const char* editor)
{
    static const std::vector<std::string_view> kTerminalEditors = {
        "vi", "vim",    "nvim", "nano", "pico", "micro", "joe",
        "ne", "mcedit", "ed",   "jed",  "kak",  "helix", "hx"};
    std::vector<platform::ProcessSpec> editors;
    for (const char* value : {visual, editor}) {
        if (!value || !*value)
            continue;
        std::optional<platform::ProcessSpec> spec = EditorCommand(value, path);
        if (!spec || spec->program.empty() || spec->program.front() != '/')
            continue;
        std::string name = spec->program.substr(spec->program.rfind('/') + 1);
        if (std::find(kTerminalEditors.begin(), kTerminalEditors.end(), name) !=
            kTerminalEditors.end()) {
            std::string terminal = findInPath("x-terminal-emulator");
            if (terminal.empty() || terminal.front() != '/')
                continue; // no terminal to run it in
            std::vector<std::string> arguments{"-e", spec->program};
            arguments.insert(arguments.end(), spec->arguments.begin(), spec->arguments.end());
            spec = platform::ProcessSpec{terminal, std::move(arguments), {}};
        }
        editors.push_back(std::move(*spec));
    }
    return editors;
}

std::string ExecConfigArgument(std::string_view name)
{
    if (name.empty())
        return {};
    // A double quote would end the quotes around the name; a line break cuts the engine's
    // command text even inside quotes; other control characters are not shown in a menu.
    for (char c : name)
        if (c == '"' || isControl(c))
            return {};
    // Where the engine would cut an unquoted name: between words at a blank, into commands at
    // "+" or ";", into a comment at "//" or "/*". Quoted, the launcher's split keeps the quotes
    // of such a name (or the engine quotes a name with a blank again itself), so it stays one.
    const bool cut = name.find_first_of(" +;") != std::string_view::npos ||
                     name.find("//") != std::string_view::npos ||
                     name.find("/*") != std::string_view::npos;
    if (!cut)
        return std::string(name);
    // A backslash before the closing quote would make that quote part of the name.
    if (name.back() == '\\')
        return {};
    return "\"" + std::string(name) + "\"";
}

bool IsExecOfferableConfig(std::string_view name)
{
    return !ExecConfigArgument(name).empty();
}

std::string HiddenConfigsText(size_t count)
{
    if (count == 1)
        return "(1 config not offered: its name cannot be passed to the game)";
    return "(" + std::to_string(count) +
           " configs not offered: their names cannot be passed to the game)";
}

bool IsPlainConfigName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || isControl(c))
            return false;
    return true;
}

std::string ProposeConfigName(const std::vector<std::string>& folders, std::string_view modName)
{
    auto taken = [&](std::string_view name) {
        for (const std::string& folder : folders)
            if (takenNoCase(folder, name))
                return true;
        return false;
    };
    if (!taken("autoexec.cfg"))
        return "autoexec.cfg";
    if (!modName.empty()) {
        std::string modConfig = std::string(modName) + ".cfg";
        if (!taken(modConfig))
            return modConfig;
    }
    if (!taken("custom.cfg"))
        return "custom.cfg";
    return "config.cfg";
}

std::string WithConfigExtension(std::string name)
{
    constexpr std::string_view extension = ".cfg";
    if (name.size() >= extension.size() &&
        platform::equalsNoCase(std::string_view(name).substr(name.size() - extension.size()),
                               extension))
        return name;
    name += extension;
    return name;
}

std::string ReadAutoIncludeCommands(const std::string& gameFolder)
{
    return platform::readFile(inFolder(gameFolder, kAutoIncludeFile)).value_or(std::string());
}

bool WriteAutoIncludeCommands(const std::string& gameFolder, std::string_view text)
{
    std::string normalised;
    normalised.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            normalised += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normalised += c;
        }
    }
    return platform::replaceFile(inFolder(gameFolder, kAutoIncludeFile), normalised);
}

std::string NewConfigText(std::string_view commands)
{
    std::string text(kNewConfigHeader);
    text.append(commands);
    return text;
}

bool WriteNewConfig(const std::string& path, std::string_view commands)
{
    // A file of that name in another case is refused too: the game would not tell the two apart.
    return platform::createNewFile(path, NewConfigText(commands));
}

bool AppendToAutoexec(const std::string& path, std::string_view line)
{
    // A link could bring any file of the player's into the game folder: it is not followed.
    struct stat st;
    if (::lstat(platform::resolvePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    std::optional<std::string> old = platform::readFile(path);
    if (!old)
        return false;
    if (hasLine(*old, line))
        return true;
    std::string updated = std::move(*old);
    updated += "\r\n";
    updated.append(line);
    return platform::replaceFile(path, updated);
}
