#include "settings/ini_text.h"

#include "platform/ascii.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

bool hasEnclosingQuotes(std::string_view text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

bool isLineBreakOrNul(char c) { return c == '\r' || c == '\n' || c == '\0'; }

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

IniText::Line IniText::classify(std::string text)
{
    Line line;
    line.text = std::move(text);
    std::string_view view = line.text;
    size_t first = 0;
    while (first < view.size() && isBlank(view[first]))
        ++first;
    if (first == view.size())
        return line;
    if (view[first] == '[') {
        size_t close = view.find(']', first + 1);
        std::string_view inside = view.substr(first + 1, close == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : close - first - 1);
        std::string_view name = trim(inside);
        line.kind = Kind::Section;
        line.nameStart = size_t(name.data() - view.data());
        line.nameLength = name.size();
        return line;
    }
    if (view[first] == ';')
        return line;
    size_t equals = view.find('=', first);
    if (equals == std::string_view::npos)
        return line;
    std::string_view name = trim(view.substr(first, equals - first));
    line.kind = Kind::Key;
    line.nameStart = name.empty() ? equals : size_t(name.data() - view.data());
    line.nameLength = name.size();
    line.valueStart = equals + 1;
    return line;
}

IniText IniText::parse(std::string_view bytes)
{
    IniText ini;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        ini.m_hasByteOrderMark = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ini.m_lines.push_back(classify(std::string(line)));
    }
    return ini;
}

size_t IniText::findSection(std::string_view section) const
{
    section = trim(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && platform::equalsNoCase(m_lines[i].name(), section))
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
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key && platform::equalsNoCase(line.name(), key))
            return std::string_view(line.text).substr(line.valueStart);
    }
    return std::nullopt;
}

std::vector<IniText::Entry> IniText::sectionEntries(std::string_view section) const
{
    std::vector<Entry> entries;
    size_t header = findSection(section);
    if (header == std::string::npos)
        return entries;
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key)
            entries.push_back({line.name(), std::string_view(line.text).substr(line.valueStart)});
    }
    return entries;
}

size_t IniText::sectionLineCount(std::string_view section) const
{
    size_t header = findSection(section);
    if (header == std::string::npos)
        return 0;
    size_t end = header + 1;
    while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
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
            m_lines.push_back(classify(std::string()));
        m_lines.push_back(classify("[" + std::string(section) + "]"));
        m_lines.push_back(classify(std::move(text)));
        return true;
    }
    size_t lastContent = header;
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
        Line& line = m_lines[i];
        if (line.kind == Kind::Key && platform::equalsNoCase(line.name(), key)) {
            // Keep the key as the file spells it; only the value changes.
            line = classify(line.text.substr(0, line.valueStart) + quoteValueForWrite(value));
            return true;
        }
        if (!trim(line.text).empty())
            lastContent = i;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(lastContent + 1), classify(std::move(text)));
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
