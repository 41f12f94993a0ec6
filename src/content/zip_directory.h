#pragma once

#include "platform/file_io.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// What the central directory says of one entry: how its data is stored and where.
struct ZipEntryInfo {
    uint16_t flags = 0;  // bit 0: encrypted; bit 3: sizes in a descriptor after the data
    uint16_t method = 0; // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0; // from the start of the file, data before the archive included
};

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
    bool next(std::string_view& name)
    {
        if (!m_open || !advance())
            return m_open = false;
        // The common case, record and name inside the loaded directory, takes no detour.
        uint64_t position = m_position + m_bytesBefore;
        uint64_t offset = position - m_bufferStart;
        if (position < m_bufferStart || offset >= m_bufferSize ||
            m_bufferSize - offset < kEntryHeader + kMaxName + 1)
            return nextSlow(name);
        const unsigned char* header = m_buffer.get() + offset;
        if (le32(header) != kDirectoryEntry)
            return m_open = false;
        size_t nameLength = le16(header + 28);
        m_recordSize = kEntryHeader + nameLength + le16(header + 30) + le16(header + 32);
        const unsigned char* text = header + kEntryHeader;
        size_t length = nameLengthUpToNul(text, nameLength < kMaxName ? nameLength : kMaxName);
        name = std::string_view(reinterpret_cast<const char*>(text), length);
        return true;
    }

    // The current entry's method, CRC, sizes and local header offset (after next() gave it),
    // the zip64 extra field's values taking the place of the 32-bit fields marked 0xffffffff;
    // false when its record cannot be read. The name next() gave may no longer be valid after.
    bool entryInfo(ZipEntryInfo& info);

    // The open archive, for reading an entry's data.
    int fd() const { return m_fd.get(); }
    uint64_t fileSize() const { return m_fileSize; }

private:
    static constexpr uint32_t kDirectoryEntry = 0x02014b50;
    static constexpr size_t kEntryHeader = 46;
    static constexpr size_t kMaxName = 255;
    static uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t le32(const unsigned char* p)
    {
        return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
    }
    // Where the first NUL cuts a name short: eight bytes at a time, which the fast path may do
    // past the name's end because it always has 256 readable bytes behind a name.
    static size_t nameLengthUpToNul(const unsigned char* text, size_t length)
    {
        for (size_t i = 0; i < length; i += 8) {
            uint64_t word;
            std::memcpy(&word, text + i, 8);
            uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
            if (length - i < 8)
                zeros &= (uint64_t(1) << (8 * (length - i))) - 1;
            if (zeros)
                return i + size_t(__builtin_ctzll(zeros)) / 8;
        }
        return length;
    }

    // Moves to the entry after the current one (to the first on the first call); false when
    // the directory's count says there is none.
    bool advance()
    {
        if (!m_started) {
            m_started = true;
            m_position = m_directoryOffset;
            return true;
        }
        // A count of 0xffff is minizip's sign for "more than 65,535": walk until the records end.
        if (m_entryCount != 0xffff && m_entryIndex + 1 == m_entryCount)
            return false;
        m_position += m_recordSize;
        ++m_entryIndex;
        return true;
    }
    bool nextSlow(std::string_view& name);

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

    platform::FileDescriptor m_fd;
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
    uint64_t m_recordSize = 0; // of the current entry: header, name, extra field, comment
};
