#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads one entry of a zip archive into memory: found by its name in the central directory
// (the first of that name, compared as stored), its local header checked, its data copied
// (stored) or inflated (deflate) and its CRC checked. Nothing is written to disk.
//
// Archives come from the internet, so the directory's sizes are a bound, never a promise: an
// entry larger than `maxBytes` by its declared size is refused before a byte is inflated, the
// inflater stops at the declared size (a zip bomb that declares a small size gets no further)
// and reads no more than the declared compressed size, and data that ends early, runs on or
// fails the CRC is refused.
enum class ZipEntryStatus {
    Read,
    NoArchive,   // not a file, or not an archive whose directory can be walked
    NotFound,    // no entry of that name
    TooLarge,    // declared larger than the cap
    Unsupported, // encrypted, or a method other than stored and deflate
    Damaged,     // a broken local header, data that ends early, runs on or does not inflate
    BadCrc,
};

// The entry's bytes in `out` when the result is Read; `out` is empty otherwise.
ZipEntryStatus ReadZipEntry(const std::string& archivePath, std::string_view entryName,
                            size_t maxBytes, std::string& out);
