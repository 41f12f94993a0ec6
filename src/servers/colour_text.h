#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace servers {

// The engine's colour codes in names and host names: '^' followed by a letter or digit selects
// one of eight colours ((character - '0') & 7, so "^1" red, "^7" white, "^9" red again); any
// other '^' is shown as it is.

// Whether a colour code starts at text[at].
bool IsColourCode(std::string_view text, size_t at);

// The text without its colour codes, for sorting, filtering and plain display.
std::string StripColours(std::string_view text);

// A stretch of text in one colour: 0-7, or -1 for the default colour before any code.
struct ColourRun {
    int colour = -1;
    std::string text;
    bool operator==(const ColourRun&) const = default;
};

// The text cut where its colour changes, codes removed; runs with no text are left out.
std::vector<ColourRun> ColourRuns(std::string_view text);

} // namespace servers
