#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Reads the entry names of a zip archive straight from its central directory, accepting and
// rejecting archives as minizip's directory walk does, at a fixed cost: one read of the
// archive's tail, one more for the central directory when the tail does not hold it, and
// never a byte of entry data. Names are given as stored (at most 255 bytes, up to a NUL).
//
// One difference from minizip is deliberate: minizip takes a zip64 locator from anywhere in
// the last 64 KiB of the file, even from inside entry data far from the end record; here it is
// taken only from the tail read with the end record (the zip format puts it right before the
// end record). Searching the whole window would triple the cost of every archive larger than
// the tail, for files that only a forger makes.
class ZipNameReader {
public:
    explicit ZipNameReader(const std::string& path);
    ~ZipNameReader();
    ZipNameReader(const ZipNameReader&) = delete;
    ZipNameReader& operator=(const ZipNameReader&) = delete;

    // Whether the file is an archive whose directory can be walked.
    bool isOpen() const { return m_open; }

    // The next entry's name, valid until the next call; false after the last entry or where a
    // damaged directory ends the walk. Entries whose name cannot be read are passed over.
    bool next(std::string_view& name);

private:
    enum class Zip64 { Absent, Accepted, Rejected };
    const unsigned char* view(uint64_t pos, size_t length);
    bool loadTo(uint64_t start);
    bool readFileRange(uint64_t start, unsigned char* into, size_t length);
    uint64_t findSignature(uint32_t signature) const;
    uint64_t number(uint64_t pos, size_t width);
    bool openDirectory();
    Zip64 openZip64(uint64_t locatorPos);
    bool openClassic(uint64_t endPos);
    bool readEntry(uint64_t position, std::string_view& name, bool& nameReadable);

    int m_fd = -1;
    uint64_t m_fileSize = 0;
    std::unique_ptr<unsigned char[]> m_buffer; // the bytes of the file from m_bufferStart on
    uint64_t m_bufferStart = 0;
    size_t m_bufferSize = 0;

    bool m_open = false;
    bool m_started = false;
    uint64_t m_entryCount = 0;
    uint64_t m_directoryOffset = 0;
    uint64_t m_bytesBefore = 0; // data before the archive, as in self-extracting files
    uint64_t m_position = 0;    // of the current entry, relative to the archive
    uint64_t m_entryIndex = 0;
    uint64_t m_recordSize = 0;  // of the current entry: header, name, extra field, comment
};
