#include "servers/colour_text.h"

namespace servers {

namespace {

bool isAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool IsColourCode(std::string_view text, size_t at)
{
    return at + 1 < text.size() && text[at] == '^' && isAlphanumeric(text[at + 1]);
}

std::string StripColours(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsColourCode(text, i))
            ++i;
        else
            plain += text[i];
    }
    return plain;
}

std::vector<ColourRun> ColourRuns(std::string_view text)
{
    std::vector<ColourRun> runs;
    ColourRun run;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsColourCode(text, i)) {
            run.text += text[i];
            continue;
        }
        int colour = (text[i + 1] - '0') & 7;
        ++i;
        if (colour == run.colour)
            continue;
        if (!run.text.empty())
            runs.push_back(std::move(run));
        run = ColourRun{colour, {}};
    }
    if (!run.text.empty())
        runs.push_back(std::move(run));
    return runs;
}

} // namespace servers
