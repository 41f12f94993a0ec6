#include "content/pak_scanner.h"

#include "content/zip_directory.h"
#include "platform/ascii.h"

CPakScanner::CPakScanner(std::string archivePath) : m_strPath(std::move(archivePath)) {}

void CPakScanner::SetPath(std::string archivePath)
{
    m_strPath = std::move(archivePath);
}

namespace {

// The position of the extension's dot (the last '.', not at position 0), npos when none.
size_t extensionStart(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    return dot == 0 ? std::string_view::npos : dot;
}

} // namespace

int CPakScanner::Scan(std::vector<std::string>& names, bool stripExtension,
                      const std::string& wantedExtension)
{
    // The extension is searched in the whole name, folders included. A name carries the wanted
    // extension exactly when it ends with it and its last dot is the extension's own, so a
    // wanted extension with a second dot, or none in front, matches nothing.
    const size_t wanted = wantedExtension.size();
    const bool matchAll = wanted == 0;
    const bool matchable =
        !matchAll && wantedExtension[0] == '.' && wantedExtension.find('.', 1) == std::string::npos;
    ZipNameReader reader(m_strPath);
    std::string_view name;
    while (reader.next(name)) {
        size_t dot;
        if (matchAll) {
            dot = extensionStart(name);
        } else {
            if (!matchable || name.size() <= wanted ||
                !platform::equalsNoCase(name.substr(name.size() - wanted), wantedExtension))
                continue;
            dot = name.size() - wanted;
        }
        names.emplace_back(stripExtension && dot != std::string_view::npos ? name.substr(0, dot)
                                                                           : name);
    }
    return 0;
}
