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

// How many threads a read of that many archives' directories is spread over (the caller's
// own included): one for a handful, else as many as the machine runs at once, at most 8, since
// beyond that the reads wait on the file system rather than on a core.
unsigned ArchiveReadThreads(size_t archives);

// Scan (above) over many archives: the names of each archive, the archives one after the other
// in the order of `paths`, exactly as scanning them one by one gives them. The directories are
// read on `threads` threads at once (0: ArchiveReadThreads); every call reads the archives
// again.
std::vector<std::string> ScanArchives(const std::vector<std::string>& paths, bool stripExtension,
                                      const std::string& wantedExtension, unsigned threads = 0);
