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
// to `done` on the thread that made the loader. Pictures are asked for by key, and the loader
// looks a key's file up with `source` only when a worker takes it, so queueing a thousand costs
// a thousand numbers. The keys wait their turn in a queue; the ones moved to its front (those
// on screen) go next. Deleting the loader drops what is still queued and waits for the few
// decodes already running.
class LevelshotLoader {
public:
    // The picture of a key, or null when it has none; called on the loader's thread. What it
    // points to must outlive the loader.
    using Source = std::function<const GameFileSource*(size_t key)>;
    using Done = std::function<void(size_t key, const QImage& picture)>;
    LevelshotLoader(QSize size, Source source, Done done, int threads = 0);
    ~LevelshotLoader();
    LevelshotLoader(const LevelshotLoader&) = delete;
    LevelshotLoader& operator=(const LevelshotLoader&) = delete;

    // Queues a key at the back; a key already queued, running or handed over is ignored.
    void add(size_t key);
    // Puts these keys at the front of the queue, in the order given: those waiting move there,
    // those never asked for are queued there; those running or handed over are left alone.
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

    bool take(size_t key); // marks a key as asked for; false when it already was

    QSize m_size;
    Source m_source;
    Done m_done;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<QObject> m_receiver; // where the workers post their pictures
    std::deque<size_t> m_waiting;
    std::vector<char> m_seen; // by key: queued, running or handed over
    int m_running = 0;
    int m_threads;
    bool m_paused = false;
};
