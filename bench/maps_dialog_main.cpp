// The Maps dialog's first-paint measurement on its own, for profiling it without the rest of
// `make bench`: maps_dialog_bench [folder for the fixture; without one, a temporary folder].
#include "maps_dialog_bench.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        char pattern[] = "/tmp/kroveth-maps-bench-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }
    bool pass = false;
    try {
        pass = RunMapsDialogBench(folder + "/maps-dialog");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "maps_dialog_bench: %s\n", error.what());
    }
    std::error_code ignored;
    if (argc <= 1)
        std::filesystem::remove_all(folder, ignored);
    return pass ? 0 : 1;
}
