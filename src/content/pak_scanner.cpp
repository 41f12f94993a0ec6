#include "content/pak_scanner.h"

#include "content/zip_directory.h"
#include "platform/ascii.h"

CPakScanner::CPakScanner(std::string archivePath) : m_strPath(std::move(archivePath)) {}

void CPakScanner::SetPath(std::string archivePath) { m_strPath = std::move(archivePath); }

int CPakScanner::Scan(std::vector<std::string>& names, bool stripExtension,
                      const std::string& wantedExtension)
{
    ZipNameReader reader(m_strPath);
    std::string_view name;
    while (reader.next(name)) {
        // The extension is searched in the whole name, folders included; a dot at position 0
        // does not start one.
        size_t dot = name.find_last_of('.');
        bool hasExtension = dot != std::string_view::npos && dot != 0;
        std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
        if (!wantedExtension.empty() && !platform::equalsNoCase(extension, wantedExtension))
            continue;
        names.emplace_back(stripExtension && hasExtension ? name.substr(0, dot) : name);
    }
    return 0;
}
