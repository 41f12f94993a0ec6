/*
 * Looks up values in key files and turns an Exec value into arguments in three passes whose order
 * matters: key-file escapes, then splitting with quotes, then percent codes. The file name goes in
 * last, so blanks, quotes or percent signs in it are not interpreted.
 */
#include "support/desktop_entry.h"

#include <map>
#include <optional>
#include <sstream>

std::string KeyFileValue(const std::string& text, const std::string& section,
                         const std::string& key)
{
    std::istringstream in(text);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A repeated header reopens its section, and the first matching key wins.
        if (!line.empty() && line[0] == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    // A missing key and an empty value look the same to the caller.
    return {};
}

std::vector<std::string> SplitExec(std::string_view exec, const std::string& file)
{
    std::string text;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '\\' || i + 1 == exec.size()) {
            text += exec[i];
            continue;
        }
        char next = exec[++i];
        const std::map<char, char> escapes{
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        auto found = escapes.find(next);
        // An unknown escape keeps its backslash, so \" and \$ reach the quote pass intact; four
        // backslashes become two here and one inside quotes.
        text += found != escapes.end() ? std::string(1, found->second) : std::string{'\\', next};
    }

    std::vector<std::string> words;
    // No value means between words; an empty string is a word already begun, so "" yields an empty
    // argument.
    std::optional<std::string> word;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (word)
                words.push_back(*word);
            word.reset();
        } else if (c == '"') {
            word = word.value_or("");
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"`$\\").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                *word += text[i];
            }
        } else {
            word = word.value_or("") + c;
        }
    }
    if (word)
        words.push_back(*word);

    for (std::string& argument : words) {
        std::string expanded;
        for (size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '%' && i + 1 < argument.size()) {
                char code = argument[++i];
                // Other codes vanish. The index has passed both characters, so %%f gives %f.
                expanded += code == 'f' ? file : code == '%' ? std::string("%") : std::string();
            } else {
                expanded += argument[i];
            }
        }
        argument = expanded;
    }
    return words;
}
