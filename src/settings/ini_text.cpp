#include "settings/ini_text.h"

#include "platform/ascii.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool hasEnclosingQuotes(std::string_view text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

bool isLineBreakOrNul(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

} // namespace

std::string_view unquoteValue(std::string_view raw)
{
    std::string_view value = trim(raw);
    if (hasEnclosingQuotes(value))
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string quoteValueForWrite(std::string_view value)
{
    // A line break inside a value would start a new line, and so a new key or section.
    std::string out(value);
    for (char& c : out)
        if (isLineBreakOrNul(c))
            c = ' ';
    if (hasEnclosingQuotes(trim(out)))
        out = '"' + out + '"';
    return out;
}

IniText::LineShape IniText::classify(std::string_view view)
{
    LineShape shape;
    size_t first = 0;
    while (first < view.size() && isBlank(view[first]))
        ++first;
    if (first == view.size())
        return shape;
    // A section line holds its name between square brackets; one without the closing bracket is
    // no header (the keys below it stay in their section).
    size_t close = view[first] == '[' ? view.find(']', first + 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
        std::string_view name = trim(view.substr(first + 1, close - first - 1));
        shape.kind = Kind::Section;
        shape.nameStart = size_t(name.data() - view.data());
        shape.nameLength = name.size();
        return shape;
    }
    if (view[first] == ';')
        return shape;
    size_t equals = view.find('=', first);
    if (equals == std::string_view::npos)
        return shape;
    std::string_view name = trim(view.substr(first, equals - first));
    shape.kind = Kind::Key;
    shape.nameStart = name.empty() ? equals : size_t(name.data() - view.data());
    shape.nameLength = name.size();
    shape.valueStart = equals + 1;
    return shape;
}

IniText::Line IniText::makeLine(std::string text)
{
    LineShape shape = classify(text);
    return Line{std::move(text), shape};
}

namespace {

// Calls `visit` with each line of the bytes, without its line end, until it returns false.
template <class Visit> void forEachLine(std::string_view bytes, Visit visit)
{
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!visit(line))
            return;
    }
}

} // namespace

std::optional<std::string_view>
IniText::findRawValue(std::string_view bytes, std::string_view section, std::string_view key)
{
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    section = trim(section);
    key = trim(key);
    enum { Before, Inside, After } where = Before;
    std::optional<std::string_view> found;
    forEachLine(bytes, [&](std::string_view line) {
        LineShape shape = classify(line);
        std::string_view name = line.substr(shape.nameStart, shape.nameLength);
        if (shape.kind == Kind::Section) {
            if (where == Inside)
                where = After;
            else if (where == Before && platform::equalsNoCase(name, section))
                where = Inside;
        } else if (shape.kind == Kind::Key && where == Inside &&
                   platform::equalsNoCase(name, key)) {
            found = line.substr(shape.valueStart);
        }
        return !found && where != After;
    });
    return found;
}

IniText IniText::parse(std::string_view bytes)
{
    IniText ini;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        ini.m_hasByteOrderMark = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    forEachLine(bytes, [&ini](std::string_view line) {
        ini.m_lines.push_back(makeLine(std::string(line)));
        return true;
    });
    return ini;
}

size_t IniText::findSection(std::string_view section) const
{
    section = trim(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind() == Kind::Section &&
            platform::equalsNoCase(m_lines[i].name(), section))
            return i;
    return std::string::npos;
}

std::optional<std::string_view> IniText::rawValue(std::string_view section,
                                                  std::string_view key) const
{
    size_t header = findSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    key = trim(key);
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind() != Kind::Section; ++i) {
        const Line& line = m_lines[i];
        if (line.kind() == Kind::Key && platform::equalsNoCase(line.name(), key))
            return line.value();
    }
    return std::nullopt;
}

std::vector<IniText::Entry> IniText::sectionEntries(std::string_view section) const
{
    std::vector<Entry> entries;
    size_t header = findSection(section);
    if (header == std::string::npos)
        return entries;
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind() != Kind::Section; ++i) {
        const Line& line = m_lines[i];
        if (line.kind() == Kind::Key)
            entries.push_back({line.name(), line.value()});
    }
    return entries;
}

bool IniText::hasSection(std::string_view section) const
{
    return findSection(section) != std::string::npos;
}

size_t IniText::sectionLineCount(std::string_view section) const
{
    size_t header = findSection(section);
    if (header == std::string::npos)
        return 0;
    size_t end = header + 1;
    while (end < m_lines.size() && m_lines[end].kind() != Kind::Section)
        ++end;
    return end - header - 1;
}

bool IniText::set(std::string_view section, std::string_view key, std::string_view value)
{
    // A name that would not read back as itself must not be written: an '=' in a key or a ']'
    // in a section cuts the name short, a line break splits the line, and a key that starts like
    // a section or a comment line would move the keys below it into another section or vanish.
    section = trim(section);
    key = trim(key);
    auto unwritable = [](std::string_view name) {
        for (char c : name)
            if (isLineBreakOrNul(c))
                return true;
        return name.empty();
    };
    if (unwritable(section) || section.find(']') != std::string_view::npos || unwritable(key) ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;

    std::string text = std::string(key) + "=" + quoteValueForWrite(value);
    size_t header = findSection(section);
    if (header == std::string::npos) {
        if (!m_lines.empty() && !trim(m_lines.back().text).empty())
            m_lines.push_back(makeLine(std::string()));
        m_lines.push_back(makeLine("[" + std::string(section) + "]"));
        m_lines.push_back(makeLine(std::move(text)));
        return true;
    }
    size_t lastContent = header;
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind() != Kind::Section; ++i) {
        Line& line = m_lines[i];
        if (line.kind() == Kind::Key && platform::equalsNoCase(line.name(), key)) {
            // Keep the key as the file spells it; only the value changes.
            line = makeLine(line.text.substr(0, line.shape.valueStart) + quoteValueForWrite(value));
            return true;
        }
        if (!trim(line.text).empty())
            lastContent = i;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(lastContent + 1), makeLine(std::move(text)));
    return true;
}

std::string IniText::serialize() const
{
    std::string out;
    if (m_hasByteOrderMark)
        out += kByteOrderMark;
    for (const Line& line : m_lines) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}
