// Decoding every map's levelshot through the map index (the index built, each picture read
// with ReadGameFile and decoded by QImage) against a floor that has the pictures' places
// worked out beforehand and only reads, inflates (zlib) and decodes them in a tight loop.
// OpenArena's data where installed, else 1,000 generated archives of one picture each.
// Goal: at most 1.3 times the floor (medians over rounds).

#include "content/map_index.h"
#include "content/zip_directory.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <zlib.h>

namespace {

struct Picture {
    std::string archive;
    uint64_t dataOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    bool deflated = false;
};

// Where the levelshot's bytes lie, found outside the timed loop.
bool Locate(const GameFileSource& source, Picture& picture)
{
    ZipNameReader reader(source.archivePath);
    std::string_view name;
    while (reader.next(name)) {
        if (name != source.entry)
            continue;
        ZipEntryInfo info;
        if (!reader.entryInfo(info))
            return false;
        unsigned char header[30];
        if (::pread(reader.fd(), header, 30, off_t(info.localHeaderOffset)) != 30)
            return false;
        picture = {source.archivePath,
                   info.localHeaderOffset + 30 + (header[26] | header[27] << 8) +
                       (header[28] | header[29] << 8),
                   info.compressedSize, info.uncompressedSize, info.method == 8};
        return true;
    }
    return false;
}

size_t FloorRound(const std::vector<Picture>& pictures)
{
    size_t decoded = 0;
    std::string compressed, bytes;
    for (const Picture& picture : pictures) {
        int fd = ::open(picture.archive.c_str(), O_RDONLY | O_CLOEXEC);
        compressed.resize(picture.compressedSize);
        bool ok = fd >= 0 && ::pread(fd, compressed.data(), compressed.size(),
                                     off_t(picture.dataOffset)) == ssize_t(compressed.size());
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            continue;
        if (picture.deflated) {
            bytes.resize(picture.size);
            z_stream stream{};
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
            stream.avail_in = uInt(compressed.size());
            stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
            stream.avail_out = uInt(bytes.size());
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
        } else {
            bytes.swap(compressed);
        }
        QImage image;
        decoded +=
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())) ? 1
                                                                                                : 0;
    }
    return decoded;
}

size_t IndexRound(const GameLayout& layout)
{
    size_t decoded = 0;
    std::string bytes;
    for (const MapIndexEntry& entry : BuildMapIndex(layout, "")) {
        if (!entry.levelshot || !ReadGameFile(*entry.levelshot, bytes))
            continue;
        QImage image;
        decoded +=
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())) ? 1
                                                                                                : 0;
    }
    return decoded;
}

template <class F> double MedianMs(int rounds, F&& round)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        round();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    TempDir generated;
    GameLayout layout;
    const std::string openArena = "/usr/share/games/openarena";
    if (std::filesystem::is_directory(openArena + "/baseoa")) {
        layout = {openArena, "baseoa", {generated.makeDir("home")}};
        std::printf("levelshots of OpenArena's data (%s)\n", openArena.c_str());
    } else {
        layout = {generated.makeDir("game"), "baseq3", {}};
        QImage image(512, 384, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        std::string picture(jpeg.constData(), size_t(jpeg.size()));
        for (int i = 0; i < 1000; ++i) {
            std::string name = "map" + std::to_string(i);
            writeZip(generated.file("game/baseq3/" + name + ".pk3"),
                     {{"maps/" + name + ".bsp", "bsp", true},
                      {"levelshots/" + name + ".jpg", picture, true}});
        }
        std::printf("levelshots of 1,000 generated archives\n");
    }

    std::vector<Picture> pictures;
    for (const MapIndexEntry& entry : BuildMapIndex(layout, "")) {
        Picture picture;
        if (entry.levelshot && entry.levelshot->inArchive() && Locate(*entry.levelshot, picture))
            pictures.push_back(picture);
    }
    size_t floorDecoded = FloorRound(pictures), indexDecoded = IndexRound(layout);
    constexpr int kRounds = 7;
    // The two alternate, round by round, so that both see the same state of the machine.
    std::vector<double> floorTimes, indexTimes;
    for (int i = 0; i < kRounds; ++i) {
        floorTimes.push_back(MedianMs(1, [&] { FloorRound(pictures); }));
        indexTimes.push_back(MedianMs(1, [&] { IndexRound(layout); }));
    }
    std::sort(floorTimes.begin(), floorTimes.end());
    std::sort(indexTimes.begin(), indexTimes.end());
    double floorMs = floorTimes[kRounds / 2], indexMs = indexTimes[kRounds / 2];
    double ratio = indexMs / floorMs;
    std::printf("  floor: %zu pictures decoded, median %.1f ms of %d rounds\n", floorDecoded,
                floorMs, kRounds);
    std::printf("  index: %zu pictures decoded, median %.1f ms of %d rounds\n", indexDecoded,
                indexMs, kRounds);
    bool pass = ratio <= 1.3 && indexDecoded == floorDecoded;
    std::printf("  levelshots through the index: %.2fx the floor (goal <= 1.3x): %s\n", ratio,
                pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
