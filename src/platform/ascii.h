#pragma once

#include <string>
#include <string_view>

// Comparing "without regard to case" folds the ASCII letters and leaves every other byte as it
// is: the rule the game engine applies to its own file names, so what we list, the game finds.
namespace platform {

constexpr char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}
bool startsWithNoCase(std::string_view text, std::string_view prefix);
std::string upperCopy(std::string_view text);
std::string lowerCopy(std::string_view text);

// Matches a file name against a search pattern with the Windows meaning: '*' and '?' as
// wildcards, letters without case, "*.*" also matching names without a dot, and a pattern that
// ends in '.' matching only names without one.
bool matchesPattern(std::string_view name, std::string_view pattern);

} // namespace platform
