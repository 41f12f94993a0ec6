// Any bytes as an archive: the scan never crashes, and it gives exactly minizip's names.

#include "content/pak_scanner.h"
#include "support/minizip_oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kroveth-fuzz-" + std::to_string(getpid()) + ".pk3";
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        abort();
    fwrite(data, 1, size, out);
    fclose(out);

    std::vector<std::string> names;
    CPakScanner scanner(path);
    scanner.Scan(names, false, "");
    if (names != minizipNames(path)) {
        fprintf(stderr, "scanner gave %zu names, minizip %zu\n", names.size(),
                minizipNames(path).size());
        abort();
    }
    std::vector<std::string> maps;
    scanner.Scan(maps, true, ".bsp");
    return 0;
}
