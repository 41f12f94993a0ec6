#include "support/zip_fixture.h"

#include "support/temp_dir.h"

#include <minizip/zip.h>

#include <stdexcept>
#include <zlib.h>

namespace {

uint32_t get16(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t get32(const std::string& b, size_t at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

void put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(std::string& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

void append16(std::string& b, uint32_t v)
{
    b.append(2, '\0'), put16(b, b.size() - 2, v);
}
void append32(std::string& b, uint32_t v)
{
    b.append(4, '\0'), put32(b, b.size() - 4, v);
}
void append64(std::string& b, uint64_t v)
{
    append32(b, uint32_t(v));
    append32(b, uint32_t(v >> 32));
}

} // namespace

bool writeZip(const std::string& path, const std::vector<ZipEntrySpec>& entries,
              const std::string& archiveComment)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntrySpec& entry : entries) {
        zip_fileinfo info{};
        int method = entry.deflate ? Z_DEFLATED : 0;
        int level = entry.deflate ? Z_DEFAULT_COMPRESSION : 0;
        ok = ok &&
             zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   method, level, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    ok = zipClose(zip, archiveComment.empty() ? nullptr : archiveComment.c_str()) == ZIP_OK && ok;
    return ok;
}

std::string zipBytes(const std::vector<ZipEntrySpec>& entries, const std::string& archiveComment)
{
    TempDir dir;
    if (!writeZip(dir.file("archive.zip"), entries, archiveComment))
        throw std::runtime_error("minizip could not write the test archive");
    return dir.read("archive.zip");
}

ZipLayout zipLayout(const std::string& bytes)
{
    size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        throw std::runtime_error("test archive without an end record");
    ZipLayout layout;
    layout.endRecord = end;
    layout.entryCount = get16(bytes, end + 10);
    layout.directorySize = get32(bytes, end + 12);
    layout.directoryOffset = get32(bytes, end + 16);
    size_t at = layout.directoryOffset;
    for (size_t i = 0; i < layout.entryCount; ++i) {
        layout.entryOffsets.push_back(at);
        at += 46 + get16(bytes, at + 28) + get16(bytes, at + 30) + get16(bytes, at + 32);
    }
    return layout;
}

std::string toZip64(const std::string& bytes, bool sizesInExtra)
{
    ZipLayout layout = zipLayout(bytes);
    std::string out = bytes.substr(0, layout.directoryOffset);
    for (size_t i = 0; i < layout.entryCount; ++i) {
        size_t at = layout.entryOffsets[i];
        size_t nameLength = get16(bytes, at + 28), extraLength = get16(bytes, at + 30),
               commentLength = get16(bytes, at + 32);
        std::string header = bytes.substr(at, 46);
        std::string name = bytes.substr(at + 46, nameLength);
        std::string extra = bytes.substr(at + 46 + nameLength, extraLength);
        std::string comment = bytes.substr(at + 46 + nameLength + extraLength, commentLength);
        if (sizesInExtra) {
            std::string zip64;
            append16(zip64, 0x0001);
            append16(zip64, 24);
            append64(zip64, get32(header, 24));
            append64(zip64, get32(header, 20));
            append64(zip64, get32(header, 42));
            put32(header, 20, 0xffffffff);
            put32(header, 24, 0xffffffff);
            put32(header, 42, 0xffffffff);
            extra = zip64 + extra;
            put16(header, 30, uint32_t(extra.size()));
        }
        out += header + name + extra + comment;
    }
    size_t directorySize = out.size() - layout.directoryOffset;
    size_t recordPos = out.size();
    append32(out, 0x06064b50);
    append64(out, 44);
    append16(out, 45);
    append16(out, 45);
    append32(out, 0);
    append32(out, 0);
    append64(out, layout.entryCount);
    append64(out, layout.entryCount);
    append64(out, directorySize);
    append64(out, layout.directoryOffset);
    append32(out, 0x07064b50);
    append32(out, 0);
    append64(out, recordPos);
    append32(out, 1);
    std::string end = bytes.substr(layout.endRecord);
    put16(end, 8, 0xffff);
    put16(end, 10, 0xffff);
    put32(end, 12, 0xffffffff);
    put32(end, 16, 0xffffffff);
    return out + end;
}

std::string breakEntry(const std::string& bytes, size_t index)
{
    std::string out = bytes;
    out[zipLayout(bytes).entryOffsets.at(index)] = 'X';
    return out;
}

std::string withEntryCount(const std::string& bytes, unsigned count)
{
    std::string out = bytes;
    size_t end = zipLayout(bytes).endRecord;
    put16(out, end + 8, count);
    put16(out, end + 10, count);
    return out;
}
