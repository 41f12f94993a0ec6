// The least work that lists the maps of one of the benchmark's archives: open, fstat, one pread
// of the last 4 KiB, a second pread only when the central directory starts before them, a walk
// over the directory records in memory, close. It trusts the archive: it knows exactly the
// layouts minizip's writer produces (no archive comment; past 65,534 entries a saturated entry
// count, or with a newer writer zip64 end records right before the locator) and checks nothing
// else, so it is a yardstick, not a reader for the launcher.

#include "catalogue_walk.h"

#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr size_t kTailBytes = 4096;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64RecordSize = 56;
constexpr size_t kEntryHeaderSize = 46;

uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t le32(const unsigned char* p)
{
    return le16(p) | le16(p + 2) << 16;
}
uint64_t le64(const unsigned char* p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

bool readAt(int fd, unsigned char* into, size_t length, uint64_t offset)
{
    return ::pread(fd, into, length, off_t(offset)) == ssize_t(length);
}

void walkDirectory(const unsigned char* directory, uint64_t size, uint64_t count,
                   std::vector<std::string>& names)
{
    uint64_t at = 0;
    for (uint64_t i = 0; i < count && at + kEntryHeaderSize <= size; ++i) {
        const unsigned char* entry = directory + at;
        if (le32(entry) != kDirectoryEntry)
            return;
        size_t nameLength = le16(entry + 28);
        size_t recordLength = kEntryHeaderSize + nameLength + le16(entry + 30) + le16(entry + 32);
        if (at + kEntryHeaderSize + nameLength > size)
            return;
        appendIfMap(
            std::string_view(reinterpret_cast<const char*>(entry + kEntryHeaderSize), nameLength),
            names);
        at += recordLength;
    }
}

void listMaps(int fd, std::vector<std::string>& names)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < off_t(kEndRecordSize))
        return;
    uint64_t fileSize = uint64_t(st.st_size);
    unsigned char tail[kTailBytes];
    size_t tailLength = fileSize < kTailBytes ? size_t(fileSize) : kTailBytes;
    uint64_t tailStart = fileSize - tailLength;
    if (!readAt(fd, tail, tailLength, tailStart))
        return;

    size_t end = tailLength - kEndRecordSize + 1;
    do {
        if (end-- == 0)
            return;
    } while (le32(tail + end) != kEndOfDirectory);
    // Past 65,534 entries minizip's writer stores 0xffff here and, below 4 GiB, writes no zip64
    // records: such a directory runs until its records end.
    uint64_t count = le16(tail + end + 10);
    if (count == 0xffff)
        count = UINT64_MAX;
    uint64_t directorySize = le32(tail + end + 12);
    uint64_t directoryOffset = le32(tail + end + 16);

    if (end >= kLocatorSize && le32(tail + end - kLocatorSize) == kZip64Locator) {
        uint64_t recordPos = le64(tail + end - kLocatorSize + 8);
        if (recordPos < tailStart || recordPos - tailStart + kZip64RecordSize > tailLength)
            return;
        const unsigned char* record = tail + (recordPos - tailStart);
        if (le32(record) != kZip64EndOfDirectory)
            return;
        count = le64(record + 32);
        directorySize = le64(record + 40);
        directoryOffset = le64(record + 48);
    }

    if (directoryOffset >= tailStart) {
        uint64_t inTail = tailLength - (directoryOffset - tailStart);
        walkDirectory(tail + (directoryOffset - tailStart),
                      directorySize < inTail ? directorySize : inTail, count, names);
        return;
    }
    if (directoryOffset + directorySize > fileSize)
        return;
    // Not zero-filled: the read overwrites every byte.
    std::unique_ptr<unsigned char[]> directory(new unsigned char[directorySize]);
    if (readAt(fd, directory.get(), size_t(directorySize), directoryOffset))
        walkDirectory(directory.get(), directorySize, count, names);
}

} // namespace

void scanWithFloorReader(const std::string& path, std::vector<std::string>& names)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    listMaps(fd, names);
    ::close(fd);
}
