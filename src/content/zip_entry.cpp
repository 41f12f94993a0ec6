#include "content/zip_entry.h"

#include "content/zip_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kChunk = 64 * 1024;

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p)
{
    return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
}

// Reads `length` bytes at `offset`; false when the file ends before them.
bool ReadAt(int fd, uint64_t offset, unsigned char* into, size_t length)
{
    while (length > 0) {
        ssize_t got = ::pread(fd, into, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        offset += uint64_t(got);
        length -= size_t(got);
    }
    return true;
}

// Where the entry's data starts, after its local header; 0 when the header is not there or
// disagrees with the directory on the method or the name's length.
uint64_t DataOffset(int fd, uint64_t fileSize, const ZipEntryInfo& info, size_t nameLength)
{
    unsigned char header[kLocalHeaderSize];
    if (info.localHeaderOffset > fileSize || fileSize - info.localHeaderOffset < kLocalHeaderSize ||
        !ReadAt(fd, info.localHeaderOffset, header, kLocalHeaderSize))
        return 0;
    if (le32(header) != kLocalHeader || le16(header + 8) != info.method ||
        le16(header + 26) != nameLength)
        return 0;
    return info.localHeaderOffset + kLocalHeaderSize + le16(header + 26) + le16(header + 28);
}

ZipEntryStatus Copy(int fd, uint64_t data, uint64_t fileSize, const ZipEntryInfo& info,
                    std::string& out)
{
    if (info.compressedSize != info.uncompressedSize || data > fileSize ||
        fileSize - data < info.uncompressedSize)
        return ZipEntryStatus::Damaged;
    out.resize(size_t(info.uncompressedSize));
    if (!ReadAt(fd, data, reinterpret_cast<unsigned char*>(out.data()), out.size()))
        return ZipEntryStatus::Damaged;
    return ZipEntryStatus::Read;
}

ZipEntryStatus Inflate(int fd, uint64_t data, uint64_t fileSize, const ZipEntryInfo& info,
                       std::string& out)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return ZipEntryStatus::Damaged;
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    // One byte of room beyond the declared size shows data that runs on.
    out.resize(size_t(info.uncompressedSize) + 1);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = 0;
    size_t outLeft = out.size();
    uint64_t inLeft = std::min(info.compressedSize, fileSize - data);
    auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            // Past the compressed data zlib is given nothing more; it says so with Z_BUF_ERROR.
            size_t length = size_t(std::min<uint64_t>(inLeft, kChunk));
            if (length > 0 && !ReadAt(fd, data, chunk.get(), length))
                return ZipEntryStatus::Damaged;
            data += length;
            inLeft -= length;
            stream.next_in = chunk.get();
            stream.avail_in = uInt(length);
        }
        if (stream.avail_out == 0) {
            if (outLeft == 0)
                return ZipEntryStatus::Damaged; // more than the declared size
            stream.avail_out = uInt(std::min<size_t>(outLeft, 1u << 30));
            outLeft -= stream.avail_out;
        }
        uInt before = stream.avail_in + stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR && stream.avail_in + stream.avail_out == before)
            return ZipEntryStatus::Damaged; // the data ended before the stream did
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return ZipEntryStatus::Damaged;
    }
    if (stream.total_out != info.uncompressedSize)
        return ZipEntryStatus::Damaged;
    out.resize(size_t(stream.total_out));
    return ZipEntryStatus::Read;
}

} // namespace

ZipEntryStatus ReadZipEntry(const std::string& archivePath, std::string_view entryName,
                            size_t maxBytes, std::string& out)
{
    out.clear();
    ZipNameReader reader(archivePath);
    if (!reader.isOpen())
        return ZipEntryStatus::NoArchive;
    std::string_view name;
    bool found = false;
    while (!found && reader.next(name))
        found = name == entryName;
    ZipEntryInfo info;
    if (!found)
        return ZipEntryStatus::NotFound;
    if (!reader.entryInfo(info))
        return ZipEntryStatus::Damaged;
    if (info.uncompressedSize > maxBytes)
        return ZipEntryStatus::TooLarge;
    if ((info.flags & 1) != 0 || (info.method != 0 && info.method != Z_DEFLATED))
        return ZipEntryStatus::Unsupported;
    uint64_t data = DataOffset(reader.fd(), reader.fileSize(), info, entryName.size());
    if (data == 0 || data > reader.fileSize())
        return ZipEntryStatus::Damaged;

    ZipEntryStatus status = info.method == 0
                                ? Copy(reader.fd(), data, reader.fileSize(), info, out)
                                : Inflate(reader.fd(), data, reader.fileSize(), info, out);
    if (status == ZipEntryStatus::Read &&
        crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()) != info.crc)
        status = ZipEntryStatus::BadCrc;
    if (status != ZipEntryStatus::Read)
        std::string().swap(out);
    return status;
}
