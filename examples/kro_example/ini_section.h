#pragma once

// One section of an INI file that somebody else owns.
//
// The launcher keeps its own sections in the settings files it hands to plug-ins, so a plug-in
// must touch nothing but its own section: no INI library that reads the whole file and writes
// it back in its own style will do. These functions read the lines as they are and, on a save,
// put back every line outside our section byte for byte, with the file's own line ends.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kro_example::ini {

// key, value
using Entries = std::vector<std::pair<std::string, std::string>>;

// The keys of the first section called `section` (case-insensitive), each key's first
// occurrence only, in file order. A value loses the blanks around it and one pair of enclosing
// quotes, as profile-string readers do. Empty when the text has no such section.
Entries readSectionText(std::string_view bytes, std::string_view section);

// The text with the first section called `section` replaced by `entries` (written as
// "key=value" lines under "[section]"), later sections of that name removed, or the section
// appended after a blank line when there is none. Every other line is kept byte for byte; the
// new lines end like the text's first line (CR LF when it has none).
std::string replaceSectionText(std::string_view bytes, std::string_view section,
                               const Entries& entries);

// A value as it has to be written so that readSectionText gives it back: line breaks become
// blanks, and a value with blanks at either end or enclosing quotes is quoted once more.
std::string quoteValue(std::string_view value);

// The value of `key` (case-insensitive) among the entries.
std::optional<std::string> find(const Entries& entries, std::string_view key);

// readSectionText of a file; empty when it is missing or cannot be read.
Entries readSection(const std::string& path, std::string_view section);

// replaceSectionText on a file (a missing file is created). The new text goes into a fresh file
// in the same folder, which is then renamed over the old one: the file is either replaced whole
// or, on any failure, left exactly as it was. A symbolic link stays a link and the file it names
// is replaced; the file keeps its permissions. True when the file holds the section afterwards.
bool writeSection(const std::string& path, std::string_view section, const Entries& entries);

} // namespace kro_example::ini
