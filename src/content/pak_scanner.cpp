#include "content/pak_scanner.h"

#include "content/zip_directory.h"
#include "platform/ascii.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

CPakScanner::CPakScanner(std::string archivePath) : m_strPath(std::move(archivePath)) {}

void CPakScanner::SetPath(std::string archivePath)
{
    m_strPath = std::move(archivePath);
}

namespace {

// The position of the extension's dot (the last '.', not at position 0), npos when none.
size_t extensionStart(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    return dot == 0 ? std::string_view::npos : dot;
}

} // namespace

int CPakScanner::Scan(std::vector<std::string>& names, bool stripExtension,
                      const std::string& wantedExtension)
{
    // The extension is searched in the whole name, folders included. A name carries the wanted
    // extension exactly when it ends with it and its last dot is the extension's own, so a
    // wanted extension with a second dot, or none in front, matches nothing.
    const size_t wanted = wantedExtension.size();
    const bool matchAll = wanted == 0;
    const bool matchable =
        !matchAll && wantedExtension[0] == '.' && wantedExtension.find('.', 1) == std::string::npos;
    ZipNameReader reader(m_strPath);
    std::string_view name;
    while (reader.next(name)) {
        size_t dot;
        if (matchAll) {
            dot = extensionStart(name);
        } else {
            if (!matchable || name.size() <= wanted ||
                !platform::equalsNoCase(name.substr(name.size() - wanted), wantedExtension))
                continue;
            dot = name.size() - wanted;
        }
        names.emplace_back(stripExtension && dot != std::string_view::npos ? name.substr(0, dot)
                                                                           : name);
    }
    return 0;
}

unsigned ArchiveReadThreads(size_t archives)
{
    // Below this many archives a thread costs more to start than it saves.
    constexpr size_t kArchivesPerThread = 16;
    constexpr unsigned kMostThreads = 8;
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::max<size_t>(1, archives / kArchivesPerThread);
    return unsigned(std::min<size_t>({wanted, machine, kMostThreads}));
}

std::vector<std::string> ScanArchives(const std::vector<std::string>& paths, bool stripExtension,
                                      const std::string& wantedExtension, unsigned threads)
{
    if (threads == 0)
        threads = ArchiveReadThreads(paths.size());
    threads = unsigned(std::min<size_t>(threads, paths.size()));
    std::vector<std::string> names;
    if (threads <= 1) {
        CPakScanner scanner;
        for (const std::string& path : paths) {
            scanner.SetPath(path);
            scanner.Scan(names, stripExtension, wantedExtension);
        }
        return names;
    }

    // Each archive's names go to its own slot, so the merge keeps the archives' order whichever
    // thread read which; the threads take the next unread archive until none is left.
    std::vector<std::vector<std::string>> perArchive(paths.size());
    std::atomic<size_t> nextArchive{0};
    std::vector<std::exception_ptr> failures(threads);
    auto work = [&](unsigned worker) {
        try {
            CPakScanner scanner;
            for (size_t i = nextArchive++; i < paths.size(); i = nextArchive++) {
                scanner.SetPath(paths[i]);
                scanner.Scan(perArchive[i], stripExtension, wantedExtension);
            }
        } catch (...) {
            failures[worker] = std::current_exception();
            nextArchive = paths.size(); // the others stop too
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned worker = 1; worker < threads; ++worker) {
        try {
            helpers.emplace_back(work, worker);
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer of them share the work
        }
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    size_t total = 0;
    for (const std::vector<std::string>& archive : perArchive)
        total += archive.size();
    names.reserve(total);
    for (std::vector<std::string>& archive : perArchive)
        std::move(archive.begin(), archive.end(), std::back_inserter(names));
    return names;
}
