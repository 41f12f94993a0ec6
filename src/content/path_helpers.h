#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// File-name helpers for the game folder. The launcher writes its relative paths with '\'
// ("BASEQ3\\Maps"); full paths on Linux come with '/'. Wherever a path is cut at its folder or
// file name, '\' and '/' count alike. A character found only at position 0 counts as absent,
// so ".bashrc" has no extension and "\\maps" no folder part.

// The text up to and including the last separator; the whole text when there is none.
std::string GetDirPart(std::string_view text, char separator);
// The name without its last ".xxx"; unchanged when it has none.
std::string StripExtension(std::string_view name);
// The text after the last occurrence of the character; the whole text when there is none.
std::string GetAfterLast(std::string_view text, char character);
// The last ".xxx" of the name, dot included; empty when it has none.
std::string GetExtension(std::string_view name);
// The path with one '\' appended unless it already ends with a separator.
std::string AddBackslash(std::string_view path);
// Whether a file or folder of that name exists (one trailing separator is ignored).
bool FileExists(std::string_view path);
// An upper-cased copy (ASCII letters; other bytes stay).
std::string UpperCopy(std::string_view text);
// Appends the names of the files in `folder` matching "*" + extension (without case), in byte
// order: without the extension's length of characters when `stripExtension`, with the folder
// and a '\' in front when `prependFolder`. Sub-folders are skipped.
void ListFiles(std::string_view folder, std::string_view extension, std::vector<std::string>& out,
               bool stripExtension, bool prependFolder);
// The same over every spelling on disk of a folder (platform::listFolderVariants): `relative`
// below `root` ("" for the current folder), a name that several spellings hold listed once.
void ListFilesInVariants(std::string_view root, std::string_view relative,
                         std::string_view extension, std::vector<std::string>& out,
                         bool stripExtension);

// Names gathered from several folders in turn (the game folder, then the engine's home folders):
// each folder adds only the names that no folder before it gave, without regard to case, so the
// first spelling is kept; one folder's own names all go in as it listed them.
class FolderNames {
public:
    void Add(std::vector<std::string> names);
    std::vector<std::string> Take() { return std::move(m_names); }

private:
    std::vector<std::string> m_names;
    // Upper case, of the first m_indexed names. They are indexed only when a later folder has
    // names to check against them: the homes are often empty, and a base folder of thousands of
    // maps then costs nothing here.
    std::unordered_set<std::string> m_listed;
    size_t m_indexed = 0;
};
