#include "launch/desktop_shortcut.h"

#include "platform/ascii.h"
#include "platform/file_io.h"

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

} // namespace

std::string DesktopStringValue(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

std::string DesktopExecArgument(std::string_view argument)
{
    bool quote = argument.empty() || argument.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`") != npos;
    std::string out;
    if (quote)
        out += '"';
    for (char c : argument) {
        if (c == '%')
            out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += {'\\', c};
        else
            out += c;
    }
    if (quote)
        out += '"';
    return out;
}

std::string DesktopExecValue(const std::vector<std::string>& argv)
{
    std::string exec;
    for (const std::string& argument : argv) {
        if (!exec.empty())
            exec += ' ';
        exec += DesktopExecArgument(argument);
    }
    return DesktopStringValue(exec);
}

std::string DesktopShortcutContent(std::string_view name, const std::string& launcher,
                                   const std::string& profile)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n";
    entry += "Name=" + DesktopStringValue(name) + "\n";
    entry +=
        "Comment=" +
        DesktopStringValue("Starts the game with the Kroveth profile " + std::string(profile)) +
        "\n";
    entry += "Exec=" + DesktopExecValue({launcher, "/load:", profile, "/go"}) + "\n";
    entry += "Icon=kroveth\n"
             "Terminal=false\n"
             "Categories=Game;ActionGame;\n";
    return entry;
}

std::string DesktopShortcutFileName(std::string_view profile)
{
    std::string_view name = profile.substr(profile.find_last_of('/') + 1);
    if (size_t dot = name.rfind('.'); dot != npos && dot > 0)
        name = name.substr(0, dot);
    std::string out = "kroveth-";
    for (char c : name) {
        char lower = platform::lowerAscii(c);
        bool safe = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                    lower == '_' || lower == '.';
        out += safe ? lower : '-';
    }
    return out + ".desktop";
}

bool WriteDesktopShortcut(const std::string& file, const std::string& content)
{
    return platform::replaceFile(file, content, 0755);
}
