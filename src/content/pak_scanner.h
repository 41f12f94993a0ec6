#pragma once

#include <string>
#include <vector>

// Lists the entries of one .pk3 archive that carry a wanted extension. Nothing is extracted:
// only the archive's central directory is read. No handle lives between calls.
class CPakScanner {
public:
    explicit CPakScanner(std::string archivePath = {});
    virtual ~CPakScanner() = default;

    void SetPath(std::string archivePath);

    // Appends the names of the entries whose extension equals `wantedExtension` without regard
    // to case (every entry when it is empty), in directory order, without their extension when
    // `stripExtension`. Folders inside the archive stay in the name ("maps/q3dm1"). An archive
    // that is missing, unreadable or no zip adds nothing; a directory damaged part-way keeps the
    // names read before the damage. Returns 0, the result of closing the archive.
    int Scan(std::vector<std::string>& names, bool stripExtension,
             const std::string& wantedExtension);

private:
    std::string m_strPath;
};
