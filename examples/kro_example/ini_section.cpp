#include "ini_section.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kro_example::ini {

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

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool hasEnclosingQuotes(std::string_view text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

std::string_view unquote(std::string_view raw)
{
    std::string_view value = trim(raw);
    if (hasEnclosingQuotes(value))
        value = value.substr(1, value.size() - 2);
    return value;
}

// One line of the file: its text and its line end ("\r\n", "\n", or "" for a last line
// without one). Both point into the file's bytes.
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> splitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    while (!bytes.empty()) {
        size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({bytes, {}});
            break;
        }
        size_t textEnd = newline > 0 && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back({bytes.substr(0, textEnd), bytes.substr(textEnd, newline + 1 - textEnd)});
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

enum class Kind { Blank, Section, Key, Other };

struct Shape {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // for keys: everything after the first '='
};

Shape classify(std::string_view text)
{
    if (!text.empty() && text.back() == '\r') // a stray CR before the end of the file
        text.remove_suffix(1);
    std::string_view content = trim(text);
    if (content.empty())
        return {Kind::Blank, {}, {}};
    if (content.front() == '[') {
        std::string_view inside = content.substr(1);
        inside = inside.substr(0, inside.find(']'));
        return {Kind::Section, trim(inside), {}};
    }
    if (content.front() == ';')
        return {};
    size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {Kind::Key, trim(content.substr(0, equals)), content.substr(equals + 1)};
}

std::string_view withoutByteOrderMark(std::string_view bytes)
{
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    return bytes;
}

enum class ReadResult { Ok, Missing, Failed };

// The whole file, and its status for the new file's permissions. Only a regular file is read
// (opened without blocking, so that a FIFO in its place cannot hang the launcher).
ReadResult readFile(const std::string& path, std::string& bytes, struct stat& status)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    bytes.clear();
    char chunk[8192];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        bytes.append(chunk, size_t(got));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// Writes `bytes` to a new file beside `target` and renames it over `target`. `original` is the
// status of the file being replaced, or null when there is none yet.
bool replaceFile(const std::string& target, std::string_view bytes, const struct stat* original)
{
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return false;

    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + name + ".KroExample." + std::to_string(::getpid()) + "." +
                    std::to_string(++counter);
        // 0666 less the umask, as for any new file; a replaced file keeps its own mode below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    if (original) {
        ok = ::fchmod(fd, original->st_mode & 07777) == 0;
        // Keep the owner too where we may (as root); elsewhere this fails harmlessly.
        if (ok && ::fchown(fd, original->st_uid, original->st_gid) != 0) {
        }
    }
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace

Entries readSectionText(std::string_view bytes, std::string_view section)
{
    Entries entries;
    bool inside = false;
    for (const Line& line : splitLines(withoutByteOrderMark(bytes))) {
        Shape shape = classify(line.text);
        if (shape.kind == Kind::Section) {
            if (inside)
                break; // only the first section of the name counts
            inside = equalsNoCase(shape.name, section);
            continue;
        }
        if (!inside || shape.kind != Kind::Key || shape.name.empty())
            continue;
        if (!find(entries, shape.name))
            entries.emplace_back(std::string(shape.name), std::string(unquote(shape.value)));
    }
    return entries;
}

std::string replaceSectionText(std::string_view bytes, std::string_view section,
                               const Entries& entries)
{
    std::string_view body = withoutByteOrderMark(bytes);
    std::string_view byteOrderMark = bytes.substr(0, bytes.size() - body.size());
    std::vector<Line> lines = splitLines(body);

    std::string_view lineEnd = "\r\n";
    for (const Line& line : lines)
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }

    std::string ours = "[" + std::string(section) + "]";
    ours += lineEnd;
    for (const auto& [key, value] : entries) {
        ours += key + "=" + quoteValue(value);
        ours += lineEnd;
    }

    // The lines that are ours: [first, last) of every section with our name. The first one
    // leaves its trailing blank lines, which part it from the next section, where they are.
    struct Span {
        size_t first;
        size_t last;
    };
    std::vector<Span> spans;
    for (size_t i = 0; i < lines.size();) {
        Shape shape = classify(lines[i].text);
        if (shape.kind != Kind::Section || !equalsNoCase(shape.name, section)) {
            ++i;
            continue;
        }
        size_t next = i + 1;
        size_t lastContent = i;
        for (; next < lines.size(); ++next) {
            Kind kind = classify(lines[next].text).kind;
            if (kind == Kind::Section)
                break;
            if (kind != Kind::Blank)
                lastContent = next;
        }
        spans.push_back({i, spans.empty() ? lastContent + 1 : next});
        i = next;
    }

    std::string out(byteOrderMark);
    if (spans.empty()) {
        out += body;
        if (!lines.empty()) {
            if (lines.back().end.empty())
                out += lineEnd;
            if (classify(lines.back().text).kind != Kind::Blank)
                out += lineEnd;
        }
        out += ours;
        return out;
    }
    size_t span = 0;
    for (size_t i = 0; i < lines.size();) {
        if (span < spans.size() && i == spans[span].first) {
            if (span == 0)
                out += ours;
            i = spans[span++].last;
            continue;
        }
        out += lines[i].text;
        out += lines[i].end;
        ++i;
    }
    return out;
}

std::string quoteValue(std::string_view value)
{
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    std::string_view view(out);
    if (!out.empty() &&
        (isBlank(out.front()) || isBlank(out.back()) || hasEnclosingQuotes(trim(view))))
        out = '"' + out + '"';
    return out;
}

std::optional<std::string> find(const Entries& entries, std::string_view key)
{
    for (const auto& [name, value] : entries)
        if (equalsNoCase(name, key))
            return value;
    return std::nullopt;
}

Entries readSection(const std::string& path, std::string_view section)
{
    std::string bytes;
    struct stat status {};
    if (readFile(path, bytes, status) != ReadResult::Ok)
        return {};
    return readSectionText(bytes, section);
}

bool writeSection(const std::string& path, std::string_view section, const Entries& entries)
{
    if (path.empty())
        return false;
    // Through a symbolic link we replace the file it names, so the link stays as it is.
    std::string target = path;
    struct stat linkStatus {};
    if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved)
            return false;
        target = resolved;
        std::free(resolved);
    }

    std::string bytes;
    struct stat status {};
    ReadResult read = readFile(target, bytes, status);
    if (read == ReadResult::Failed)
        return false;
    std::string text = replaceSectionText(bytes, section, entries);
    if (read == ReadResult::Ok && text == bytes)
        return true; // nothing to change: leave the file alone
    return replaceFile(target, text, read == ReadResult::Ok ? &status : nullptr);
}

} // namespace kro_example::ini
