#include "content/path_helpers.h"

#include "platform/ascii.h"
#include "platform/paths.h"

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The position of the last occurrence, npos when absent or only at position 0. Asking for a
// path separator finds either one.
size_t findLast(std::string_view text, char character)
{
    size_t pos = isSeparator(character) ? text.find_last_of("\\/") : text.find_last_of(character);
    return pos == 0 ? std::string_view::npos : pos;
}

} // namespace

std::string GetDirPart(std::string_view text, char separator)
{
    size_t pos = findLast(text, separator);
    return std::string(pos == std::string_view::npos ? text : text.substr(0, pos + 1));
}

std::string StripExtension(std::string_view name)
{
    size_t pos = findLast(name, '.');
    return std::string(pos == std::string_view::npos ? name : name.substr(0, pos));
}

std::string GetAfterLast(std::string_view text, char character)
{
    size_t pos = findLast(text, character);
    return std::string(pos == std::string_view::npos ? text : text.substr(pos + 1));
}

std::string GetExtension(std::string_view name)
{
    size_t pos = findLast(name, '.');
    return pos == std::string_view::npos ? std::string() : std::string(name.substr(pos));
}

std::string AddBackslash(std::string_view path)
{
    std::string out(path);
    if (out.empty() || !isSeparator(out.back()))
        out += '\\';
    return out;
}

bool FileExists(std::string_view path)
{
    if (path.size() > 1 && isSeparator(path.back()))
        path.remove_suffix(1);
    return !path.empty() && platform::pathExists(path);
}

std::string UpperCopy(std::string_view text)
{
    return platform::upperCopy(text);
}

void ListFiles(std::string_view folder, std::string_view extension, std::vector<std::string>& out,
               bool stripExtension, bool prependFolder)
{
    std::string pattern = "*" + std::string(extension);
    for (const platform::DirEntry& entry : platform::listDirectory(folder)) {
        if (entry.isDirectory || !platform::matchesPattern(entry.name, pattern))
            continue;
        std::string name = entry.name;
        if (stripExtension)
            name.resize(name.size() - std::min(name.size(), extension.size()));
        out.push_back(prependFolder ? AddBackslash(folder) + name : name);
    }
}

void ListFilesInVariants(std::string_view root, std::string_view relative,
                         std::string_view extension, std::vector<std::string>& out,
                         bool stripExtension)
{
    std::string pattern = "*" + std::string(extension);
    for (platform::VariantEntry& entry : platform::listFolderVariants(root, relative)) {
        if (entry.isDirectory || !platform::matchesPattern(entry.name, pattern))
            continue;
        if (stripExtension)
            entry.name.resize(entry.name.size() - std::min(entry.name.size(), extension.size()));
        out.push_back(std::move(entry.name));
    }
}

void FolderNames::Add(std::vector<std::string> names)
{
    if (names.empty())
        return;
    if (m_names.empty()) {
        m_names = std::move(names);
        return;
    }
    for (; m_indexed < m_names.size(); ++m_indexed)
        m_listed.insert(UpperCopy(m_names[m_indexed]));
    for (std::string& name : names)
        if (!m_listed.contains(UpperCopy(name)))
            m_names.push_back(std::move(name));
}
