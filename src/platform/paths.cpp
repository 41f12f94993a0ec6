#include "platform/paths.h"

#include "platform/ascii.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

namespace {

std::string withSlashes(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// A folder's entries as the system gives them, without "." and "..": the name and the kind
// readdir tells (DT_DIR, DT_LNK, ...).
struct RawEntry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};
using Listing = std::vector<RawEntry>;

// The listings kept while a ListingScope lives on this thread, by the path they were read under.
struct ListingMemo {
    int scopes = 0;
    size_t keptEntries = 0;
    std::unordered_map<std::string, std::shared_ptr<const Listing>> folders;
    // Whether each absolute path resolvePath looked at exists: the folders on the way are the
    // same for most paths of one operation.
    std::unordered_map<std::string, bool> present;
};
thread_local ListingMemo t_memo;

// Beyond this many paths, further ones are looked at without being kept.
constexpr size_t kMostKeptPaths = 100'000;

bool lexists(const std::string& path)
{
    bool keep = t_memo.scopes > 0 && path.starts_with('/');
    if (keep)
        if (auto kept = t_memo.present.find(path); kept != t_memo.present.end())
            return kept->second;
    struct stat st;
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (keep && t_memo.present.size() < kMostKeptPaths)
        t_memo.present.emplace(path, exists);
    return exists;
}

// Beyond this many entries over all kept folders, further folders are read without being kept:
// an operation over an enormous tree costs reads again rather than holding all of it at once.
constexpr size_t kMostKeptEntries = 1'000'000;

// "" and "." are the same folder, "./a" and "a/" are "a".
std::string listingKey(const std::string& folder)
{
    std::string_view key = folder;
    while (key.size() > 2 && key.starts_with("./"))
        key.remove_prefix(2);
    while (key.size() > 1 && key.back() == '/')
        key.remove_suffix(1);
    return key.empty() ? std::string(".") : std::string(key);
}

std::shared_ptr<const Listing> readListing(const std::string& folder)
{
    auto listing = std::make_shared<Listing>();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return listing;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        listing->push_back({std::string(name), entry->d_type});
    }
    ::closedir(dir);
    return listing;
}

// The entries of a folder ("" for the current one), from this thread's kept listings when a
// scope holds them; a folder that cannot be read has none.
std::shared_ptr<const Listing> listingOf(const std::string& folder)
{
    std::string key = listingKey(folder);
    if (t_memo.scopes == 0)
        return readListing(key);
    if (auto kept = t_memo.folders.find(key); kept != t_memo.folders.end())
        return kept->second;
    std::shared_ptr<const Listing> listing = readListing(key);
    if (t_memo.keptEntries + listing->size() <= kMostKeptEntries) {
        t_memo.keptEntries += listing->size();
        t_memo.folders.emplace(std::move(key), listing);
    }
    return listing;
}

// The case-insensitive match for one segment inside a folder, or empty when there is none.
std::string findNoCase(const std::string& folder, std::string_view segment)
{
    std::string best;
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    for (const RawEntry& entry : *listing)
        if (equalsNoCase(entry.name, segment) && (best.empty() || entry.name < best))
            best = entry.name;
    return best;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The segments of a path, split at either separator; empty ones (doubled separators) dropped.
std::vector<std::string_view> segmentsOf(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (end > pos)
            segments.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return segments;
}

// How many spellings of one path are looked into at most (see folderVariants).
constexpr size_t kMostSpellings = 8;

bool isDotSegment(std::string_view segment)
{
    return segment == "." || segment == "..";
}

// A name inside a folder ("" for the current folder), without doubling a separator.
std::string joined(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string out = folder;
    if (out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// The entries of a folder on disk, in the order it gives them.
std::vector<DirEntry> readEntries(const std::string& folder)
{
    std::vector<DirEntry> entries;
    std::shared_ptr<const Listing> listing = listingOf(folder);
    entries.reserve(listing->size());
    std::string prefix = folder.back() == '/' ? folder : folder + '/';
    for (const RawEntry& entry : *listing) {
        bool isDir = entry.type == DT_DIR;
        if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::stat((prefix + entry.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({entry.name, isDir});
    }
    return entries;
}

// The names in a folder that spell `segment` in any case: the spelling as given first when the
// folder holds it, then the others in byte order.
std::vector<std::string> spellingsIn(const std::string& folder, std::string_view segment)
{
    std::vector<std::string> found;
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    for (const RawEntry& entry : *listing)
        if (equalsNoCase(entry.name, segment))
            found.push_back(entry.name);
    std::sort(found.begin(), found.end());
    auto exact = std::find(found.begin(), found.end(), segment);
    if (exact != found.end())
        std::rotate(found.begin(), exact, exact + 1);
    return found;
}

// Where the segments of a relative path start: the root as resolvePath finds it; the file
// system's root for an absolute path with no root given.
std::string rootOnDisk(std::string_view root, std::string_view relative)
{
    if (root.empty())
        return !relative.empty() && isSeparator(relative.front()) ? "/" : "";
    return resolvePath(root);
}

// Every spelling on disk of the relative path below the root, the preferred first: the earlier
// segments' order decides first. Each folder on the way is read once. Folders made to hold
// endless case twins of each other cannot make a listing read thousands of them: only the
// kMostSpellings preferred spellings of each level go on.
std::vector<std::string> folderVariants(std::string_view root, std::string_view relative)
{
    std::vector<std::string> folders{rootOnDisk(root, relative)};
    for (std::string_view segment : segmentsOf(relative)) {
        std::vector<std::string> next;
        for (const std::string& folder : folders) {
            if (isDotSegment(segment)) {
                next.push_back(joined(folder, segment));
                continue;
            }
            for (const std::string& spelling : spellingsIn(folder, segment))
                next.push_back(joined(folder, spelling));
        }
        if (next.size() > kMostSpellings)
            next.resize(kMostSpellings);
        folders = std::move(next);
        if (folders.empty())
            break;
    }
    return folders;
}

// The first spelling of segments[index...] below `folder` that exists (links followed), trying
// the spellings of each segment in their order of preference, the kMostSpellings first of each.
std::string findBelow(const std::string& folder, const std::vector<std::string_view>& segments,
                      size_t index)
{
    if (index == segments.size()) {
        struct stat st;
        if (folder.empty())
            return ::stat(".", &st) == 0 ? "." : std::string();
        return ::stat(folder.c_str(), &st) == 0 ? folder : std::string();
    }
    std::string_view segment = segments[index];
    if (isDotSegment(segment))
        return findBelow(joined(folder, segment), segments, index + 1);
    std::vector<std::string> spellings = spellingsIn(folder, segment);
    if (spellings.size() > kMostSpellings)
        spellings.resize(kMostSpellings);
    for (const std::string& spelling : spellings) {
        std::string found = findBelow(joined(folder, spelling), segments, index + 1);
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace

std::string resolvePath(std::string_view path)
{
    std::string slashed = withSlashes(path);
    if (slashed.empty() || lexists(slashed))
        return slashed;

    // Most often a folder near the end is there as spelled (a file still to be made, a name in
    // another case): the walk starts below the deepest folder that is, and the folders above it
    // cost nothing. A path with "." or ".." or an empty segment is walked from its start.
    std::string out;
    size_t pos = 0;
    if (slashed[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool plain = true;
    for (size_t at = pos; at <= slashed.size() && plain;) {
        size_t end = std::min(slashed.find('/', at), slashed.size());
        std::string_view segment = std::string_view(slashed).substr(at, end - at);
        plain = !(segment.empty() && end < slashed.size()) && !isDotSegment(segment);
        at = end + 1;
    }
    if (plain) {
        for (size_t slash = slashed.find_last_of('/'); slash != std::string::npos && slash > 0;
             slash = slashed.find_last_of('/', slash - 1)) {
            if (lexists(slashed.substr(0, slash))) {
                out = slashed.substr(0, slash + 1);
                pos = slash + 1;
                break;
            }
        }
    }
    // On a plain path, the first segment walked is known to be missing as spelled: the look for
    // the deepest folder above found it so (or it ends the path).
    bool knownMissing = plain;
    bool missing = false;
    while (pos <= slashed.size()) {
        size_t end = slashed.find('/', pos);
        if (end == std::string::npos)
            end = slashed.size();
        std::string_view segment = std::string_view(slashed).substr(pos, end - pos);
        std::string folder = out;
        if (!missing && !segment.empty() && segment != "." && segment != "..") {
            bool absent = knownMissing || !lexists(out + std::string(segment));
            knownMissing = false;
            if (absent) {
                std::string match = findNoCase(folder, segment);
                if (match.empty())
                    missing = true;
                else
                    segment = {};
                out += match;
            }
        }
        out += segment;
        if (end < slashed.size())
            out += '/';
        pos = end + 1;
    }
    return out;
}

int openResolved(std::string_view path, int flags)
{
    std::string slashed = withSlashes(path);
    int fd = ::open(slashed.c_str(), flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        fd = ::open(resolvePath(slashed).c_str(), flags);
    return fd;
}

std::string displayPath(std::string_view path)
{
    return withSlashes(path);
}

bool pathExists(std::string_view path)
{
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0;
}

bool isDirectory(std::string_view path)
{
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ListingScope::ListingScope()
{
    ++t_memo.scopes;
}

ListingScope::~ListingScope()
{
    if (--t_memo.scopes == 0)
        forgetListings();
}

namespace {

void forgetRelativeListings()
{
    for (auto kept = t_memo.folders.begin(); kept != t_memo.folders.end();) {
        if (kept->first.starts_with('/')) {
            ++kept;
            continue;
        }
        t_memo.keptEntries -= kept->second->size();
        kept = t_memo.folders.erase(kept);
    }
}

} // namespace

void forgetListings()
{
    t_memo.folders.clear();
    t_memo.present.clear();
    t_memo.keptEntries = 0;
}

std::vector<DirEntry> listDirectory(std::string_view folder)
{
    std::string resolved = resolvePath(folder);
    std::vector<DirEntry> entries = readEntries(resolved.empty() ? "." : resolved);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<std::string> spellingsInFolder(std::string_view folder, std::string_view name)
{
    std::string resolved = resolvePath(folder);
    std::vector<std::string> found;
    const std::shared_ptr<const Listing> listing = listingOf(resolved.empty() ? "." : resolved);
    for (const RawEntry& entry : *listing)
        if (equalsNoCase(entry.name, name))
            found.push_back(entry.name);
    return found;
}

std::vector<VariantEntry> listFolderVariants(std::string_view root, std::string_view relative)
{
    std::vector<VariantEntry> entries;
    const std::vector<std::string> folders = folderVariants(root, relative);
    for (const std::string& folder : folders)
        for (DirEntry& entry : readEntries(folder.empty() ? "." : folder))
            entries.push_back({std::move(entry.name), entry.isDirectory, folder});
    // The folders were read in their order of preference and the sort keeps that order among
    // equal names: a name that several spellings hold is kept from the most preferred one.
    auto byName = [](const VariantEntry& a, const VariantEntry& b) { return a.name < b.name; };
    std::stable_sort(entries.begin(), entries.end(), byName);
    if (folders.size() > 1) {
        auto sameName = [](const VariantEntry& a, const VariantEntry& b) {
            return a.name == b.name;
        };
        entries.erase(std::unique(entries.begin(), entries.end(), sameName), entries.end());
    }
    return entries;
}

std::string findInFolderVariants(std::string_view root, std::string_view relative)
{
    const std::string base = rootOnDisk(root, relative);
    const std::vector<std::string_view> segments = segmentsOf(relative);
    // The preferred spelling is the path as given: when it exists, nothing needs to be read.
    std::string given = base;
    for (std::string_view segment : segments)
        given = joined(given, segment);
    struct stat st;
    if (!given.empty() && ::stat(given.c_str(), &st) == 0)
        return given;
    return findBelow(base, segments, 0);
}

bool makeDirectories(std::string_view folder)
{
    std::string path = resolvePath(folder);
    if (path.empty())
        return false;
    // Mostly the folder is there already: one look instead of a mkdir per level.
    if (isDirectory(path))
        return true;
    bool made = true;
    bool created = false;
    for (size_t pos = 1; pos <= path.size() && made; ++pos) {
        if (pos < path.size() && path[pos] != '/')
            continue;
        std::string prefix = path.substr(0, pos);
        bool now = ::mkdir(prefix.c_str(), 0777) == 0;
        created = created || now;
        made = now || errno == EEXIST;
    }
    // Folders that were all there already change no listing.
    if (created || !made)
        forgetListings();
    return made && isDirectory(path);
}

std::string currentDirectory()
{
    std::string buffer(4096, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool changeDirectory(std::string_view folder)
{
    std::string path = resolvePath(folder);
    // The kept listings of relative paths name other folders from the new one; those of
    // absolute paths stay what they were.
    forgetRelativeListings();
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string absolutePathOnDisk(std::string_view path)
{
    std::string resolved = resolvePath(path);
    if (!resolved.empty() && resolved.front() == '/')
        return resolved;
    return currentDirectory() + (resolved.empty() || resolved == "." ? "" : "/" + resolved);
}

std::string xdgBaseFolder(const char* value, const char* home, std::string_view fallback)
{
    if (value && value[0] == '/')
        return value;
    return home ? std::string(home) + "/" + std::string(fallback) : std::string();
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string settingsDirectoryFor(const char* xdgConfigHome, const char* home)
{
    return xdgBaseFolder(xdgConfigHome, home ? home : "", ".config") + "/Kroveth";
}

std::string settingsDirectory()
{
    return settingsDirectoryFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string executablePath()
{
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    return length > 0 && size_t(length) < buffer.size() ? buffer.substr(0, size_t(length))
                                                        : std::string();
}

std::string executableBaseName()
{
    std::string name = executablePath();
    if (name.empty())
        name = "kroveth";
    name = name.substr(name.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string canonicalPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::vector<std::string> absoluteFolders(std::string_view pathVariable)
{
    std::vector<std::string> folders;
    while (true) {
        size_t colon = pathVariable.find(':');
        std::string_view entry = pathVariable.substr(0, colon);
        if (!entry.empty() && entry.front() == '/')
            folders.emplace_back(entry);
        if (colon == std::string_view::npos)
            break;
        pathVariable.remove_prefix(colon + 1);
    }
    return folders;
}

} // namespace platform
