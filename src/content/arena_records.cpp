#include "content/map_index.h"

#include "servers/colour_text.h"

#include <cctype>
#include <climits>
#include <iterator>

// The arena scripts are read the way the engine's game and menu code read their info files: a
// record is "{", then key and value pairs, then "}"; a key's value must start on the key's own
// line (else the value is empty and the next line starts a new key); a later key of the same
// name replaces the earlier one; a token is cut at 1023 bytes. Where the engine would print an
// error and stop (a stray token outside a record, an unterminated record or quote) the list
// ends, and the record cut short is left out: it came from a damaged file.

namespace {

constexpr size_t kMaxToken = 1023;

struct Token {
    std::string_view text;
    bool found = false;
    bool unterminated = false; // a quote that runs to the end of the text
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text)
    {
        // The engine's text ends at its first NUL.
        if (size_t nul = m_text.find('\0'); nul != std::string_view::npos)
            m_text = m_text.substr(0, nul);
    }

    // The next token; with `sameLine`, nothing when a line ends before it.
    Token next(bool sameLine)
    {
        Token token;
        if (!skipSpaceAndComments(sameLine))
            return token;
        token.found = true;
        if (m_text[m_pos] == '"') {
            size_t end = m_text.find('"', ++m_pos);
            token.unterminated = end == std::string_view::npos;
            if (token.unterminated)
                end = m_text.size();
            token.text = m_text.substr(m_pos, std::min(end - m_pos, kMaxToken));
            m_pos = token.unterminated ? end : end + 1;
            return token;
        }
        size_t start = m_pos;
        while (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) > ' ')
            ++m_pos;
        token.text = m_text.substr(start, std::min(m_pos - start, kMaxToken));
        return token;
    }

private:
    // Moves to the next token's first byte; false at the end of the text, or with `sameLine`
    // at the end of the line.
    bool skipSpaceAndComments(bool sameLine)
    {
        for (;;) {
            while (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) <= ' ') {
                if (m_text[m_pos] == '\n' && sameLine)
                    return false;
                ++m_pos;
            }
            if (m_pos >= m_text.size())
                return false;
            std::string_view rest = m_text.substr(m_pos);
            if (rest.starts_with("//")) {
                size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end;
            } else if (rest.starts_with("/*")) {
                size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 2;
            } else {
                return true;
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool SameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> Words(std::string_view text, bool lower)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ')
            ++i;
        if (i > start)
            words.push_back(lower ? Lower(text.substr(start, i - start))
                                  : std::string(text.substr(start, i - start)));
    }
    return words;
}

// A whole number ("20", " -5"), or -1 for anything else or one too large for an int.
int Number(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+'))
        ++i;
    long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return -1;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    if (digits == 0 || i != text.size())
        return -1;
    return int(negative ? -value : value);
}

// The keys the index uses; the others are read and passed over.
constexpr std::string_view kKeys[] = {"map", "longname", "type", "bots", "fraglimit", "timelimit"};
constexpr size_t kKeyCount = std::size(kKeys);

ArenaRecord MakeRecord(const std::string_view (&values)[kKeyCount])
{
    ArenaRecord record;
    record.map = Lower(values[0]);
    record.longName = servers::StripColours(values[1]);
    record.types = Words(values[2], true);
    record.bots = Words(values[3], false);
    record.fragLimit = Number(values[4]);
    record.timeLimit = Number(values[5]);
    return record;
}

} // namespace

std::vector<ArenaRecord> ParseArenaText(std::string_view text, size_t maxRecords)
{
    std::vector<ArenaRecord> records;
    Tokenizer tokens(text);
    while (records.size() < maxRecords) {
        Token open = tokens.next(false);
        if (!open.found || open.text != "{")
            break;
        std::string_view values[kKeyCount];
        bool closed = false;
        for (;;) {
            Token key = tokens.next(false);
            if (!key.found || key.unterminated)
                break;
            if (key.text == "}") {
                closed = true;
                break;
            }
            Token value = tokens.next(true);
            if (value.unterminated)
                break;
            for (size_t i = 0; i < kKeyCount; ++i)
                if (SameKey(key.text, kKeys[i]))
                    values[i] = value.text;
        }
        if (!closed)
            break;
        ArenaRecord record = MakeRecord(values);
        if (!record.map.empty())
            records.push_back(std::move(record));
    }
    return records;
}
