#include "options/file_associations.h"

#include "launch/desktop_shortcut.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/settings_store.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// ---- files -------------------------------------------------------------------------------------

int errorCodeFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    default:
        return kErrorWriteFault;
    }
}

// A file's content, empty when there is none yet; an error code when it is there but cannot be
// read, so that a file of the user's is never replaced by one made without it.
int readCurrent(const std::string& path, std::string& content)
{
    if (std::optional<std::string> text = platform::readFile(path)) {
        content = std::move(*text);
        return kErrorSuccess;
    }
    content.clear();
    platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? kErrorSuccess : errorCodeFor(errno);
    return kErrorWriteFault; // there, yet no file to read: a folder, say
}

// Replaces the file (creating its folder) when it does not hold `content` already: a start
// that changes nothing writes nothing.
int updateFile(const std::string& path, const std::string& current, const std::string& content,
               bool& changed)
{
    if (content == current)
        return kErrorSuccess;
    if (!platform::makeDirectories(path.substr(0, path.find_last_of('/'))))
        return errorCodeFor(errno);
    if (!platform::replaceFileThroughLink(path, content))
        return errorCodeFor(errno);
    changed = true;
    return kErrorSuccess;
}

// ---- text helpers ------------------------------------------------------------------------------

std::string_view trimmed(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A name fit for a desktop file id: ASCII letters in lower case, anything unsafe in a file name
// as '-'.
std::string idPart(std::string_view text)
{
    std::string out;
    for (char c : text) {
        char lower = platform::lowerAscii(c);
        bool safe = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                    lower == '_' || lower == '.';
        out += safe ? lower : '-';
    }
    return out;
}

// ---- the mime package --------------------------------------------------------------------------

constexpr std::string_view kMimeHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
constexpr std::string_view kMimeFooter = "</mime-info>\n";
constexpr std::string_view kElementStart = "<mime-type";
constexpr std::string_view kElementEnd = "</mime-type>";

struct MimeElement {
    std::string type; // as written in the attribute
    std::string text; // from "<mime-type" to "</mime-type>"
};

// The types the package defines, as written: each call rewrites only its own.
std::vector<MimeElement> mimeElements(std::string_view xml)
{
    std::vector<MimeElement> elements;
    for (size_t start = xml.find(kElementStart); start != npos;
         start = xml.find(kElementStart, start)) {
        size_t end = xml.find(kElementEnd, start);
        if (end == npos)
            break;
        end += kElementEnd.size();
        std::string_view text = xml.substr(start, end - start);
        size_t attribute = text.find(" type=\"");
        size_t tagEnd = text.find('>');
        if (attribute != npos && attribute < tagEnd) {
            size_t value = attribute + 7;
            size_t close = text.find('"', value);
            if (close != npos)
                elements.push_back(
                    {std::string(text.substr(value, close - value)), std::string(text)});
        }
        start = end;
    }
    return elements;
}

std::string mimeElement(const CFileAssociation& association)
{
    std::string xml = std::string(kElementStart);
    xml += " type=\"" + xmlEscaped(association.m_strMimeType) + "\">\n";
    xml += "    <comment>" + xmlEscaped(association.m_strDescription) + "</comment>\n";
    xml += "    <icon name=\"" + xmlEscaped(association.m_strIconName) + "\"/>\n";
    xml += "    <glob pattern=\"*" + xmlEscaped(association.m_strExtension) + "\"/>\n";
    xml += "  " + std::string(kElementEnd);
    return xml;
}

std::string mimePackage(std::string_view current, const CFileAssociation& association)
{
    std::vector<MimeElement> elements = mimeElements(current);
    MimeElement ours{xmlEscaped(association.m_strMimeType), mimeElement(association)};
    bool replaced = false;
    for (MimeElement& element : elements) {
        if (element.type == ours.type) {
            element.text = replaced ? std::string() : ours.text;
            replaced = true;
        }
    }
    if (!replaced)
        elements.push_back(ours);
    std::string xml(kMimeHeader);
    for (const MimeElement& element : elements)
        if (!element.text.empty())
            xml += "  " + element.text + "\n";
    xml += kMimeFooter;
    return xml;
}

// ---- the desktop entry -------------------------------------------------------------------------

std::string desktopEntry(const CFileAssociation& association)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n";
    entry += "Name=" + DesktopStringValue("Kroveth (" + association.m_strVerb + ")") + "\n";
    entry += "Icon=kroveth\n";
    entry += "Exec=" + DesktopExecLine(association) + "\n";
    entry += "MimeType=" + DesktopStringValue(association.m_strMimeType) + ";\n";
    entry += "NoDisplay=true\n"
             "Terminal=false\n";
    return entry;
}

// ---- mimeapps.list -----------------------------------------------------------------------------

struct Line {
    std::string text; // without its end
    std::string end;  // "\r\n", "\n", or "" for a last line without one
};

std::vector<Line> splitLines(std::string_view content)
{
    std::vector<Line> lines;
    while (!content.empty()) {
        size_t newline = content.find('\n');
        if (newline == npos) {
            lines.push_back({std::string(content), ""});
            break;
        }
        bool crlf = newline > 0 && content[newline - 1] == '\r';
        size_t textEnd = crlf ? newline - 1 : newline;
        lines.push_back({std::string(content.substr(0, textEnd)), crlf ? "\r\n" : "\n"});
        content.remove_prefix(newline + 1);
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view text)
{
    std::string_view line = trimmed(text);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return line.substr(1, line.size() - 2);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view text)
{
    std::string_view line = trimmed(text);
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == npos)
        return std::nullopt;
    return KeyLine{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

// Gives a key of a section the value `wanted` makes of its current one. Lines that already hold
// it, and every other line, stay as they are, line ends included; a missing key goes after the
// section's last entry, a missing section at the end, both with the file's own line ends.
void setKey(std::vector<Line>& lines, std::string_view section, std::string_view key,
            const std::function<std::string(std::string_view)>& wanted)
{
    std::string end = "\n";
    for (const Line& line : lines)
        if (!line.end.empty()) {
            end = line.end;
            break;
        }

    bool found = false;
    std::optional<size_t> insertAfter;
    bool inSection = false;
    bool firstSection = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (std::optional<std::string_view> name = sectionName(lines[i].text)) {
            if (inSection)
                firstSection = false;
            inSection = *name == section;
            if (inSection && firstSection && !insertAfter)
                insertAfter = i;
            continue;
        }
        if (!inSection)
            continue;
        if (firstSection && !trimmed(lines[i].text).empty())
            insertAfter = i;
        std::optional<KeyLine> entry = keyLine(lines[i].text);
        if (!entry || entry->key != key)
            continue;
        found = true;
        std::string value = wanted(entry->value);
        if (value != entry->value)
            lines[i].text = std::string(key) + "=" + value;
    }
    if (found)
        return;

    Line entry{std::string(key) + "=" + wanted(""), end};
    if (insertAfter) {
        if (lines[*insertAfter].end.empty())
            lines[*insertAfter].end = end;
        lines.insert(lines.begin() + std::ptrdiff_t(*insertAfter + 1), entry);
        return;
    }
    if (!lines.empty()) {
        if (lines.back().end.empty())
            lines.back().end = end;
        if (!trimmed(lines.back().text).empty())
            lines.push_back({"", end});
    }
    lines.push_back({"[" + std::string(section) + "]", end});
    lines.push_back(entry);
}

// A list value ("a.desktop;b.desktop;") with `id` in it.
std::string withListed(std::string_view list, std::string_view id)
{
    for (std::string_view rest = list; !rest.empty();) {
        size_t semicolon = rest.find(';');
        if (trimmed(rest.substr(0, semicolon)) == id)
            return std::string(list);
        rest = semicolon == npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    std::string value(list);
    if (!value.empty() && value.back() != ';')
        value += ';';
    return value + std::string(id) + ";";
}

std::string defaultsList(std::string_view current, const CFileAssociation& association,
                         bool makeDefault)
{
    std::vector<Line> lines = splitLines(current);
    std::string id = DesktopFileId(association);
    const std::string& type = association.m_strMimeType;
    setKey(lines, "Added Associations", type,
           [&](std::string_view value) { return withListed(value, id); });
    if (makeDefault)
        setKey(lines, "Default Applications", type, [&](std::string_view) { return id + ";"; });
    std::string text;
    for (const Line& line : lines)
        text += line.text + line.end;
    return text;
}

// ---- validation --------------------------------------------------------------------------------

bool isComplete(const CFileAssociation& a)
{
    for (const std::string* field :
         {&a.m_strAppPath, &a.m_strDescription, &a.m_strExtension, &a.m_strVerb, &a.m_strVerbArgs,
          &a.m_strIconLocation, &a.m_strClassKey, &a.m_strMimeType, &a.m_strIconName})
        if (field->empty())
            return false;
    return true;
}

bool isAbsolute(const std::string& folder)
{
    return !folder.empty() && folder[0] == '/';
}

// ---- running the cache updaters ----------------------------------------------------------------

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        folders = colon == npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty())
            continue; // the current directory is the game folder: nothing to run from there
        std::string candidate = std::string(folder) + "/" + name;
        if (platform::isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace

XdgFolders XdgFoldersFor(const char* xdgDataHome, const char* xdgConfigHome, const char* home)
{
    const char* homeFolder = home ? home : "";
    return {platform::xdgBaseFolder(xdgDataHome, homeFolder, ".local/share"),
            platform::xdgBaseFolder(xdgConfigHome, homeFolder, ".config")};
}

XdgFolders XdgFoldersFromEnvironment()
{
    return XdgFoldersFor(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CONFIG_HOME"),
                         std::getenv("HOME"));
}

std::string DesktopFileId(const CFileAssociation& association)
{
    std::string_view extension = association.m_strExtension;
    if (!extension.empty() && extension[0] == '.')
        extension.remove_prefix(1);
    return "kroveth-" + idPart(extension) + "-" + idPart(association.m_strVerb) + ".desktop";
}

std::string DesktopExecLine(const CFileAssociation& association)
{
    // The verb's arguments are command-line text as Windows writes it; split the same way, each
    // becomes one argument of the entry, and "%1" the one file the desktop passes.
    std::string exec = DesktopExecArgument(association.m_strAppPath);
    for (const platform::CommandLineArgument& argument :
         platform::splitCommandLine(association.m_strVerbArgs))
        exec +=
            " " + (argument.text == "%1" ? std::string("%f") : DesktopExecArgument(argument.text));
    return DesktopStringValue(exec);
}

int RegisterFileType(const CFileAssociation& association, bool makeDefault,
                     const XdgFolders& folders, RegistrationChanges* changes)
{
    if (!isComplete(association) || !isAbsolute(folders.dataHome) ||
        !isAbsolute(folders.configHome))
        return kErrorInvalidParameter;
    RegistrationChanges ignored;
    RegistrationChanges& changed = changes ? *changes : ignored;

    std::string current;
    std::string package = folders.dataHome + "/mime/packages/kroveth.xml";
    if (int error = readCurrent(package, current))
        return error;
    if (int error =
            updateFile(package, current, mimePackage(current, association), changed.mimePackage))
        return error;

    std::string entry = folders.dataHome + "/applications/" + DesktopFileId(association);
    if (int error = readCurrent(entry, current))
        return error;
    if (int error = updateFile(entry, current, desktopEntry(association), changed.desktopEntry))
        return error;

    std::string defaults = folders.configHome + "/mimeapps.list";
    if (int error = readCurrent(defaults, current))
        return error;
    return updateFile(defaults, current, defaultsList(current, association, makeDefault),
                      changed.defaults);
}

void RunInstalledProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return;
    std::string program = findOnPath(argv[0]);
    if (program.empty())
        return;
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    platform::runAndWait({program, std::move(rest), {}});
}

RegisteredTypes RegisterFileTypes(const SettingsStore& settings, const std::string& appPath,
                                  const XdgFolders& folders, const CommandRunner& run)
{
    RegisteredTypes registered;
    struct FileType {
        IntKey option;
        CFileAssociation association;
        bool openIsDefault;
        const char* argument; // the switch that takes the file
        bool RegisteredTypes::*asked;
    };
    const FileType types[] = {
        {kRegisterProfiles,
         {appPath, "Kroveth Profile", ".kvp", "", "", appPath + ",3", "Kroveth Profile (.kvp)",
          "application/x-kroveth-profile", "application-x-kroveth-profile"},
         true,
         "/load:",
         &RegisteredTypes::profiles},
        {kRegisterMaps,
         {appPath, "Quake3 Map", ".bsp", "", "", appPath + ",1", "Q3Map (.bsp)",
          "application/x-quake3-map", "application-x-quake3-map"},
         false,
         "/map:",
         &RegisteredTypes::maps},
    };

    // Each registration's result is passed over: a desktop that refuses them leaves the
    // launcher working, only without the file types.
    RegistrationChanges changes;
    for (const FileType& type : types) {
        if (settings.Get(type.option) == 0)
            continue;
        registered.*type.asked = true;
        CFileAssociation association = type.association;
        association.m_strVerb = "Open";
        association.m_strVerbArgs = std::string(type.argument) + " \"%1\"";
        RegisterFileType(association, type.openIsDefault, folders, &changes);
        association.m_strVerb = "Start Q3";
        association.m_strVerbArgs = std::string(type.argument) + " \"%1\" /go";
        RegisterFileType(association, !type.openIsDefault, folders, &changes);
    }
    if (changes.mimePackage)
        run({"update-mime-database", folders.dataHome + "/mime"});
    if (changes.desktopEntry)
        run({"update-desktop-database", folders.dataHome + "/applications"});
    return registered;
}

std::vector<std::string> LinkSchemes(bool openArena)
{
    std::vector<std::string> schemes{"x-scheme-handler/quake3"};
    if (openArena)
        schemes.push_back("x-scheme-handler/openarena");
    return schemes;
}

std::string LinkHandlerEntry(const std::string& appPath, bool openArena)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Kroveth (Join Server)\n"
                        "Icon=kroveth\n";
    // The desktop passes the link as one argument where the entry says %u.
    entry += "Exec=" + DesktopStringValue(DesktopExecArgument(appPath) + " %u") + "\n";
    entry += "MimeType=";
    for (const std::string& scheme : LinkSchemes(openArena))
        entry += scheme + ";";
    entry += "\nNoDisplay=true\n"
             "Terminal=false\n";
    return entry;
}

int RegisterLinkHandler(const std::string& appPath, bool openArena, const XdgFolders& folders,
                        RegistrationChanges* changes)
{
    if (appPath.empty() || !isAbsolute(folders.dataHome) || !isAbsolute(folders.configHome))
        return kErrorInvalidParameter;
    RegistrationChanges ignored;
    RegistrationChanges& changed = changes ? *changes : ignored;
    std::string current;
    std::string entry = folders.dataHome + "/applications/" + std::string(kLinkHandlerId);
    if (int error = readCurrent(entry, current))
        return error;
    if (int error =
            updateFile(entry, current, LinkHandlerEntry(appPath, openArena), changed.desktopEntry))
        return error;

    std::string defaults = folders.configHome + "/mimeapps.list";
    if (int error = readCurrent(defaults, current))
        return error;
    std::vector<Line> lines = splitLines(current);
    const std::string id(kLinkHandlerId);
    for (const std::string& scheme : LinkSchemes(openArena)) {
        setKey(lines, "Added Associations", scheme,
               [&](std::string_view value) { return withListed(value, id); });
        // A browser or another game's launcher the player chose keeps the links.
        setKey(lines, "Default Applications", scheme, [&](std::string_view value) {
            return trimmed(value).empty() ? id + ";" : std::string(value);
        });
    }
    std::string text;
    for (const Line& line : lines)
        text += line.text + line.end;
    return updateFile(defaults, current, text, changed.defaults);
}
