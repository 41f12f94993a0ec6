#pragma once

#include "content/map_index.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QPixmap;
class QThreadPool;

// A map's levelshot read from the game (a loose file or an archive's entry) and decoded at
// `size`, stretched as the game shows it. Null when it cannot be read or is not a picture: a
// broken or hostile file gets the placeholder, never more memory than a small picture takes.
QImage DecodeLevelshot(const GameFileSource& source, const QSize& size);
// The same from bytes already read; `name` (the file's name) says whether it is a TGA, which
// has no signature to recognise it by.
QImage DecodeLevelshotBytes(const std::string& bytes, std::string_view name, const QSize& size);

// What a map without a picture shows, and every map before its picture is there.
QPixmap PlaceholderPicture(const QSize& size);

// Decodes levelshots on worker threads and hands each picture (null when it could not be read)
// to `done` on the thread that made the loader. The pictures wait their turn in a queue; the
// ones moved to its front (those on screen) go next. Deleting the loader drops what is still
// queued and waits for the few decodes already running.
class LevelshotLoader {
public:
    using Done = std::function<void(size_t key, const QImage& picture)>;
    LevelshotLoader(QSize size, Done done, int threads = 0);
    ~LevelshotLoader();
    LevelshotLoader(const LevelshotLoader&) = delete;
    LevelshotLoader& operator=(const LevelshotLoader&) = delete;

    // Queues a picture at the back; a key already queued, running or handed over is ignored.
    void add(size_t key, const GameFileSource& source);
    // Moves these keys, those still waiting, to the front of the queue, in the order given.
    void putFirst(const std::vector<size_t>& keys);
    // A paused loader queues what it is given and decodes nothing until it is resumed.
    void pause() { m_paused = true; }
    void resume();
    // Nothing waiting or running.
    bool idle() const;
    // Blocks until every queued picture has been handed to `done` (for tests and measurements);
    // resumes a paused loader.
    void finish();

private:
    void startMore();
    void finished(size_t key, const QImage& picture);

    QSize m_size;
    Done m_done;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<QObject> m_receiver; // where the workers post their pictures
    struct Waiting {
        size_t key;
        GameFileSource source;
    };
    std::deque<Waiting> m_waiting;
    std::vector<char> m_seen; // by key: queued, running or handed over
    int m_running = 0;
    int m_threads;
    bool m_paused = false;
};
