#include "content/zip_directory.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The record layouts are those of the zip format (APPNOTE); the acceptance rules are minizip's,
// so that this reader lists the entries minizip lists. Where minizip's rules look odd they are
// kept on purpose: an end record at offset 0 counts as missing, a count of 0xffff means "walk
// until the records stop", and a number field cut off by the end of the file is not an error
// (minizip's byte reader reports the end of the file as success and repeats the last byte it
// read, or gives 0 when it read none).

namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr uint64_t kSearchWindow = 0xffff; // minizip's reach back from the end: the longest comment
constexpr size_t kTailBytes = 4096;        // the first read: the end record and a small directory
constexpr size_t kRefillBytes = 64 * 1024; // reads outside the loaded range, rare
constexpr uint64_t kMaxPreload = 64u << 20; // a larger directory is read piecewise
uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p)
{
    return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
}
uint64_t le64(const unsigned char* p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

// A little-endian number of which only the first `present` bytes lie inside the file, read as
// minizip reads it: each missing byte repeats the one before it, or is 0 when none was there.
uint64_t truncatedNumber(const unsigned char* p, size_t present, size_t width)
{
    uint64_t value = 0;
    unsigned last = 0;
    for (size_t i = 0; i < width; ++i) {
        if (i < present)
            last = p[i];
        value |= uint64_t(last) << (8 * i);
    }
    return value;
}

} // namespace

ZipNameReader::ZipNameReader(const std::string& path)
{
    // O_NONBLOCK: a FIFO named like an archive must not hang the catalogue.
    m_fd =
        platform::FileDescriptor(platform::openResolved(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!m_fd.valid())
        return;
    struct stat st;
    if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    m_fileSize = uint64_t(st.st_size);
    m_bufferStart = m_fileSize;
    m_open = openDirectory();
}

ZipNameReader::~ZipNameReader() = default;

bool ZipNameReader::readFileRange(uint64_t start, unsigned char* into, size_t length)
{
    while (length > 0) {
        ssize_t got = ::pread(m_fd.get(), into, length, off_t(start));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        start += uint64_t(got);
        length -= size_t(got);
    }
    return true;
}

// Makes the buffer hold the file from `start` to its end, reading only what it lacks.
bool ZipNameReader::loadTo(uint64_t start)
{
    bool endsAtEnd = m_bufferStart + m_bufferSize == m_fileSize;
    if (endsAtEnd && start >= m_bufferStart)
        return true;
    size_t keep = endsAtEnd ? m_bufferSize : 0;
    uint64_t keptStart = m_fileSize - keep;
    size_t size = size_t(m_fileSize - start);
    auto bigger = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (!readFileRange(start, bigger.get(), size_t(keptStart - start)))
        return false;
    if (keep > 0)
        std::memcpy(bigger.get() + (keptStart - start), m_buffer.get(), keep);
    m_buffer = std::move(bigger);
    m_bufferStart = start;
    m_bufferSize = size;
    return true;
}

// `length` bytes of the file from `pos`, or null where the file ends before them.
const unsigned char* ZipNameReader::view(uint64_t pos, size_t length)
{
    if (pos >= m_bufferStart && pos - m_bufferStart <= m_bufferSize &&
        length <= m_bufferSize - (pos - m_bufferStart))
        return m_buffer.get() + (pos - m_bufferStart);
    if (pos > m_fileSize || length > m_fileSize - pos)
        return nullptr;
    size_t size = size_t(std::min<uint64_t>(std::max(length, kRefillBytes), m_fileSize - pos));
    auto refill = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (!readFileRange(pos, refill.get(), size))
        return nullptr;
    m_buffer = std::move(refill);
    m_bufferStart = pos;
    m_bufferSize = size;
    return m_buffer.get();
}

// A number field of the file, `width` bytes at `pos`, read as minizip reads it.
uint64_t ZipNameReader::number(uint64_t pos, size_t width)
{
    if (const unsigned char* p = view(pos, width))
        return width == 2 ? le16(p) : width == 4 ? le32(p) : le64(p);
    size_t present = pos < m_fileSize ? size_t(m_fileSize - pos) : 0;
    const unsigned char* p = present > 0 ? view(pos, present) : nullptr;
    return truncatedNumber(p, p ? present : 0, width);
}

// The last position of the signature in the loaded end of the file that minizip's search
// reaches; 0 when absent (minizip cannot tell a record at offset 0 from none at all).
uint64_t ZipNameReader::findSignature(uint32_t signature) const
{
    if (m_fileSize < 4 || m_bufferStart + m_bufferSize != m_fileSize)
        return 0;
    uint64_t low =
        std::max(m_fileSize > kSearchWindow ? m_fileSize - kSearchWindow : 0, m_bufferStart);
    const unsigned char* begin = m_buffer.get() + (low - m_bufferStart);
    size_t candidates = size_t(m_fileSize - 3 - low);
    const unsigned char first = signature & 0xff;
    while (candidates > 0) {
        auto* hit = static_cast<const unsigned char*>(::memrchr(begin, first, candidates));
        if (!hit)
            return 0;
        if (le32(hit) == signature)
            return low + uint64_t(hit - begin);
        candidates = size_t(hit - begin);
    }
    return 0;
}

ZipNameReader::Zip64 ZipNameReader::openZip64(uint64_t locatorPos)
{
    if (number(locatorPos + 4, 4) != 0 || number(locatorPos + 16, 4) != 1)
        return Zip64::Absent;
    uint64_t recordPos = number(locatorPos + 8, 8);
    if (number(recordPos, 4) != kZip64EndOfDirectory || recordPos == 0)
        return Zip64::Absent;
    // From here on the zip64 record decides; minizip does not fall back to the 32-bit one.
    uint32_t disk = uint32_t(number(recordPos + 16, 4));
    uint32_t directoryDisk = uint32_t(number(recordPos + 20, 4));
    m_entryCount = number(recordPos + 24, 8);
    uint64_t entriesTotal = number(recordPos + 32, 8);
    uint64_t directorySize = number(recordPos + 40, 8);
    m_directoryOffset = number(recordPos + 48, 8);
    uint64_t directoryEnd = m_directoryOffset + directorySize; // wraps as minizip's sum does
    if (entriesTotal != m_entryCount || directoryDisk != 0 || disk != 0 || recordPos < directoryEnd)
        return Zip64::Rejected;
    m_bytesBefore = recordPos - directoryEnd;
    return Zip64::Accepted;
}

bool ZipNameReader::openClassic(uint64_t endPos)
{
    if (endPos == 0)
        return false;
    uint64_t disk = number(endPos + 4, 2);
    uint64_t directoryDisk = number(endPos + 6, 2);
    m_entryCount = number(endPos + 8, 2);
    uint64_t entriesTotal = number(endPos + 10, 2);
    uint64_t directorySize = number(endPos + 12, 4);
    m_directoryOffset = number(endPos + 16, 4);
    if (entriesTotal != m_entryCount || directoryDisk != 0 || disk != 0 ||
        endPos < m_directoryOffset + directorySize)
        return false;
    m_bytesBefore = endPos - (m_directoryOffset + directorySize);
    return true;
}

bool ZipNameReader::openDirectory()
{
    if (!loadTo(m_fileSize - std::min<uint64_t>(m_fileSize, kTailBytes)))
        return false;
    // An end record further back than the tail sits behind a long comment: then read the rest
    // of minizip's search window, where the zip64 locator is looked for as well.
    uint64_t endPos = findSignature(kEndOfDirectory);
    if (endPos == 0 && m_fileSize > kTailBytes) {
        if (!loadTo(m_fileSize > kSearchWindow ? m_fileSize - kSearchWindow : 0))
            return false;
        endPos = findSignature(kEndOfDirectory);
    }
    Zip64 zip64 = Zip64::Absent;
    if (uint64_t locatorPos = findSignature(kZip64Locator))
        zip64 = openZip64(locatorPos);
    if (zip64 == Zip64::Rejected || (zip64 == Zip64::Absent && !openClassic(endPos)))
        return false;
    // Fetch the whole directory with one more read when the tail does not hold it already.
    uint64_t start = m_bytesBefore + m_directoryOffset;
    if (start < m_fileSize && m_fileSize - start <= kMaxPreload)
        loadTo(start);
    return true;
}

// One directory record, as minizip takes it: only its signature must be there (minizip also
// reads the extra field for zip64 sizes, but nothing in that can fail). Its name is read as
// minizip hands it over through a 256-byte buffer: at most 255 bytes, cut at a NUL; a name that
// runs past the end of the file cannot be read.
bool ZipNameReader::readEntry(uint64_t position, std::string_view& name, bool& nameReadable)
{
    uint64_t nameLength, extraLength, commentLength;
    const unsigned char* header = view(position, kEntryHeader);
    if (header) {
        if (le32(header) != kDirectoryEntry)
            return false;
        nameLength = le16(header + 28);
        extraLength = le16(header + 30);
        commentLength = le16(header + 32);
    } else {
        if (number(position, 4) != kDirectoryEntry)
            return false;
        nameLength = number(position + 28, 2);
        extraLength = number(position + 30, 2);
        commentLength = number(position + 32, 2);
    }
    m_recordSize = kEntryHeader + nameLength + extraLength + commentLength;

    size_t stored = size_t(std::min<uint64_t>(nameLength, kMaxName + 1));
    const unsigned char* bytes = stored > 0 ? view(position + kEntryHeader, stored) : nullptr;
    nameReadable = stored == 0 || (header && bytes);
    if (!nameReadable)
        return true;
    const char* text = bytes ? reinterpret_cast<const char*>(bytes) : "";
    size_t length = std::min(stored, kMaxName);
    if (const void* nul = std::memchr(text, '\0', length))
        length = size_t(static_cast<const char*>(nul) - text);
    name = std::string_view(text, length);
    return true;
}

bool ZipNameReader::nextSlow(std::string_view& name)
{
    for (;;) {
        bool nameReadable = false;
        if (!readEntry(m_position + m_bytesBefore, name, nameReadable))
            break;
        if (nameReadable)
            return true;
        if (!advance())
            break;
    }
    m_open = false;
    return false;
}

bool ZipNameReader::entryInfo(ZipEntryInfo& info)
{
    if (!m_open || !m_started)
        return false;
    uint64_t position = m_position + m_bytesBefore;
    const unsigned char* header = view(position, kEntryHeader);
    if (!header || le32(header) != kDirectoryEntry)
        return false;
    info.flags = le16(header + 8);
    info.method = le16(header + 10);
    info.crc = le32(header + 16);
    info.compressedSize = le32(header + 20);
    info.uncompressedSize = le32(header + 24);
    size_t nameLength = le16(header + 28);
    size_t extraLength = le16(header + 30);
    uint64_t offset = le32(header + 42);

    // The zip64 extra field (id 1) holds, in this order, those of the uncompressed size, the
    // compressed size and the offset whose 32-bit fields are all ones.
    constexpr uint32_t kAllOnes = 0xffffffff;
    bool wantUncompressed = info.uncompressedSize == kAllOnes;
    bool wantCompressed = info.compressedSize == kAllOnes;
    bool wantOffset = offset == kAllOnes;
    if ((wantUncompressed || wantCompressed || wantOffset) && extraLength >= 4) {
        const unsigned char* extra = view(position + kEntryHeader + nameLength, extraLength);
        if (!extra)
            return false;
        for (size_t at = 0; at + 4 <= extraLength;) {
            size_t id = le16(extra + at), size = le16(extra + at + 2);
            at += 4;
            if (size > extraLength - at)
                break;
            if (id == 1) {
                const unsigned char* field = extra + at;
                size_t left = size;
                auto take = [&](uint64_t& value) {
                    if (left < 8)
                        return;
                    value = le64(field);
                    field += 8;
                    left -= 8;
                };
                if (wantUncompressed)
                    take(info.uncompressedSize);
                if (wantCompressed)
                    take(info.compressedSize);
                if (wantOffset)
                    take(offset);
                break;
            }
            at += size;
        }
    }
    if (offset > m_fileSize || m_bytesBefore > m_fileSize - offset)
        return false;
    info.localHeaderOffset = offset + m_bytesBefore;
    return true;
}
