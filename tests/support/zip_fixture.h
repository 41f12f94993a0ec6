#pragma once

#include <string>
#include <vector>

// Test archives, written with minizip's own writer, plus byte-level variants of them that the
// writer cannot produce (zip64 records, data before the archive, damaged directories).
struct ZipEntrySpec {
    std::string name;
    std::string data;
    bool deflate = false;
};

// Writes the archive to `path`; false when minizip refused.
bool writeZip(const std::string& path, const std::vector<ZipEntrySpec>& entries,
              const std::string& archiveComment = {});
// The bytes of such an archive.
std::string zipBytes(const std::vector<ZipEntrySpec>& entries,
                     const std::string& archiveComment = {});

// The fields of an archive's end record, as written by minizip (no zip64).
struct ZipLayout {
    size_t endRecord = 0;
    size_t directoryOffset = 0;
    size_t directorySize = 0;
    size_t entryCount = 0;
    std::vector<size_t> entryOffsets; // file offsets of the directory records
};
ZipLayout zipLayout(const std::string& bytes);

// The same archive in zip64 form: a zip64 end record and locator before the 32-bit end record,
// which then holds only the "see zip64" markers. With `sizesInExtra`, each directory record
// also moves its sizes and offset into a zip64 extra field.
std::string toZip64(const std::string& bytes, bool sizesInExtra);
// Breaks the signature of directory record `index`, so a walk ends before it.
std::string breakEntry(const std::string& bytes, size_t index);
// Rewrites the entry count of the end record (both copies of it).
std::string withEntryCount(const std::string& bytes, unsigned count);
