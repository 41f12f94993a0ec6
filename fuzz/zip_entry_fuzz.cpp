// Any bytes as an archive, every entry read: the reader never crashes nor reads past its cap,
// and an entry it reads is the one minizip reads, where minizip reads it.

#include "content/zip_directory.h"
#include "content/zip_entry.h"
#include "support/minizip_oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file in memory, rewritten for each input.
    static const int fd = memfd_create("kroveth-fuzz-zip", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        abort();

    std::vector<std::string> names;
    {
        ZipNameReader reader(path);
        std::string_view name;
        while (names.size() < 16 && reader.next(name))
            names.emplace_back(name);
    }
    constexpr size_t kCap = 1u << 20;
    for (const std::string& name : names) {
        std::string bytes;
        ZipEntryStatus status = ReadZipEntry(path, name, kCap, bytes);
        if (bytes.size() > kCap || (status != ZipEntryStatus::Read && !bytes.empty()))
            abort();
        if (status != ZipEntryStatus::Read)
            continue;
        std::optional<std::string> minizip = minizipEntry(path, name);
        if (minizip && *minizip != bytes) {
            fprintf(stderr, "%s: %zu bytes, minizip %zu\n", name.c_str(), bytes.size(),
                    minizip->size());
            abort();
        }
    }
    return 0;
}
