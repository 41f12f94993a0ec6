#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the entry names of a zip archive straight from its central directory, accepting and
// rejecting archives exactly as minizip's directory walk does, but at a fixed cost: one read of
// the archive's tail, one more for the central directory when the tail does not hold it, and
// never a byte of entry data. Names are given as stored (at most 255 bytes, up to a NUL).
class ZipNameReader {
public:
    explicit ZipNameReader(const std::string& path);
    ~ZipNameReader();
    ZipNameReader(const ZipNameReader&) = delete;
    ZipNameReader& operator=(const ZipNameReader&) = delete;

    // Whether the file is an archive minizip would open and walk.
    bool isOpen() const { return m_open; }

    // The next entry's name, valid until the next call; false after the last entry or where a
    // damaged directory ends the walk. Entries whose name cannot be read are passed over.
    bool next(std::string_view& name);

private:
    struct Entry {
        uint64_t headerSize = 0; // fixed header, name, extra field and comment together
        uint32_t nameLength = 0;
    };
    const unsigned char* view(uint64_t pos, size_t length);
    bool loadRange(uint64_t start);
    bool readFileRange(uint64_t start, unsigned char* into, size_t length);
    uint64_t findSignature(uint32_t signature);
    uint64_t number(uint64_t pos, size_t width);
    bool hasSignature(uint64_t pos, uint32_t signature);
    enum class Zip64 { Absent, Accepted, Rejected };
    bool openDirectory();
    Zip64 openZip64(uint64_t locatorPos);
    bool openClassic();
    bool readEntry(uint64_t position, Entry& entry);
    bool readName(uint64_t position, const Entry& entry, std::string_view& name);

    int m_fd = -1;
    uint64_t m_fileSize = 0;
    std::vector<unsigned char> m_buffer; // the bytes of the file from m_bufferStart on
    uint64_t m_bufferStart = 0;

    bool m_open = false;
    bool m_started = false;
    uint64_t m_entryCount = 0;
    uint64_t m_directoryOffset = 0;
    uint64_t m_bytesBefore = 0; // data before the archive, as in self-extracting files
    uint64_t m_position = 0;    // of the current entry, relative to the archive
    uint64_t m_entryIndex = 0;
    Entry m_current;
    char m_name[256];
};
