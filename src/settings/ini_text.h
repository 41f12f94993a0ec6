#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of one profile-string (INI) file, line by line, as the platform's profile-string
// functions read it: "[Section]" lines, "key=value" lines, and every other line (comments,
// blanks, text we do not understand) kept as it is so that a rewrite changes only what it must.
class IniText {
public:
    // Lines may end in CR LF or LF; a UTF-8 byte-order mark at the start is skipped.
    static IniText parse(std::string_view bytes);

    // The raw value of the first matching key of the first matching section, the text after the
    // first '=' (blanks and quotes not yet removed), or nothing when section or key is missing.
    std::optional<std::string_view> rawValue(std::string_view section, std::string_view key) const;
    // The same, found in a file's bytes directly, without taking them apart first.
    static std::optional<std::string_view>
    findRawValue(std::string_view bytes, std::string_view section, std::string_view key);

    // All keys of the first matching section, in file order, with their raw values.
    struct Entry {
        std::string_view key;
        std::string_view rawValue;
    };
    std::vector<Entry> sectionEntries(std::string_view section) const;
    // How many lines follow the first matching section's header up to the next section.
    size_t sectionLineCount(std::string_view section) const;
    bool hasSection(std::string_view section) const;

    // Replaces the key's line where it stands, or adds the key at the end of its section, or the
    // section at the end of the text. False (and nothing changed) when the section or key could
    // not be written as one line that reads back as the same name.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // The text with CR LF line ends, the byte-order mark kept when the file had one.
    std::string serialize() const;

private:
    enum class Kind { Other, Section, Key };
    struct LineShape {
        Kind kind = Kind::Other;
        size_t nameStart = 0; // section or key name, trimmed, as offsets into the line
        size_t nameLength = 0;
        size_t valueStart = 0; // for keys: offset just past the '='
    };
    struct Line {
        std::string text;
        LineShape shape;
        Kind kind() const { return shape.kind; }
        std::string_view name() const
        {
            return std::string_view(text).substr(shape.nameStart, shape.nameLength);
        }
        std::string_view value() const { return std::string_view(text).substr(shape.valueStart); }
    };
    static LineShape classify(std::string_view line);
    static Line makeLine(std::string text);
    size_t findSection(std::string_view section) const; // index of its header, or npos

    std::vector<Line> m_lines;
    bool m_hasByteOrderMark = false;
};

// What a reader makes of a raw value: blanks around it dropped, then one pair of enclosing
// double or single quotes removed.
std::string_view unquoteValue(std::string_view raw);
// The form in which a value is written so that unquoteValue gives it back unchanged.
std::string quoteValueForWrite(std::string_view value);
