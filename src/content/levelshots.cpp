#include "content/levelshots.h"

#include "content/tga_image.h"
#include "platform/ascii.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

// A levelshot is a few hundred pixels square; anything far larger is not one, and decoding it
// would only cost memory.
constexpr int kMaxSide = 2048;
// What one picture may take from the game, read whole into memory.
constexpr size_t kMaxPictureBytes = 8u << 20;

bool endsWithNoCase(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size() &&
           platform::equalsNoCase(name.substr(name.size() - ending.size()), ending);
}

// The reader for a file as the engine picks it, by the name's extension: never by guessing
// from the content, which would hand a file from the internet to every image plug-in.
QByteArray formatFor(std::string_view name)
{
    if (endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg"))
        return QByteArrayLiteral("jpeg");
    if (endsWithNoCase(name, ".png"))
        return QByteArrayLiteral("png");
    return {};
}

// `picture` owns its pixels, and so does what this gives: scaling and converting make new
// images, and a picture already at the size and format is handed on as it is.
QImage stretched(QImage picture, const QSize& size)
{
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return std::move(picture).convertToFormat(QImage::Format_RGB32);
}

QImage decodeTga(const std::string& bytes, const QSize& size)
{
    TgaImage tga;
    if (!DecodeTga(bytes, tga, kMaxSide))
        return {};
    // An image of its own, the decoded rows copied in: an image made over `tga`'s buffer would
    // point at freed memory once `tga` goes, whichever thread still held a copy of it.
    QImage picture(tga.width, tga.height, QImage::Format_RGBA8888);
    if (picture.isNull())
        return {};
    const size_t rowBytes = size_t(tga.width) * 4;
    for (int y = 0; y < tga.height; ++y)
        std::memcpy(picture.scanLine(y), tga.rgba.data() + size_t(y) * rowBytes, rowBytes);
    return stretched(std::move(picture), size);
}

} // namespace

QImage DecodeLevelshotBytes(const std::string& bytes, std::string_view name, const QSize& size)
{
    if (size.isEmpty())
        return {};
    if (endsWithNoCase(name, ".tga"))
        return decodeTga(bytes, size);
    QByteArray format = formatFor(name);
    if (format.isEmpty() || bytes.empty() || size.isEmpty())
        return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // The header's size first: a picture that claims to be huge is refused before any pixel
    // is allocated.
    QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kMaxSide || declared.height() > kMaxSide)
        return {};
    // The JPEG reader decodes straight at a smaller scale; the others scale what they read.
    reader.setScaledSize(size);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};
    return stretched(std::move(picture), size);
}

QImage DecodeLevelshot(const GameFileSource& source, const QSize& size)
{
    std::string bytes;
    if (!ReadGameFile(source, bytes, kMaxPictureBytes))
        return {};
    return DecodeLevelshotBytes(bytes, source.inArchive() ? source.entry : source.path, size);
}

QPixmap PlaceholderPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(QColor(0x3a, 0x3f, 0x46));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A small landscape, the usual sign for a picture that is not there.
    QColor mark(0x6b, 0x72, 0x7c);
    int side = std::min(size.width(), size.height()) / 2;
    QRect frame(0, 0, side * 4 / 3, side);
    frame.moveCenter(QRect(QPoint(0, 0), size).center());
    painter.setPen(QPen(mark, std::max(1, side / 24)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    QPainterPath hills;
    hills.moveTo(frame.left(), frame.bottom());
    hills.lineTo(frame.left() + frame.width() * 2 / 5, frame.top() + frame.height() * 2 / 5);
    hills.lineTo(frame.left() + frame.width() * 3 / 5, frame.top() + frame.height() * 3 / 5);
    hills.lineTo(frame.left() + frame.width() * 4 / 5, frame.top() + frame.height() * 9 / 20);
    hills.lineTo(frame.right(), frame.bottom());
    hills.closeSubpath();
    painter.drawPath(hills);
    int sun = std::max(2, side / 8);
    painter.drawEllipse(QPoint(frame.right() - side / 4, frame.top() + side / 4), sun, sun);
    return picture;
}

LevelshotLoader::LevelshotLoader(QSize size, Source source, Done done, int threads)
    : m_size(size), m_source(std::move(source)), m_done(std::move(done)),
      m_pool(std::make_unique<QThreadPool>()), m_receiver(std::make_unique<QObject>()),
      m_threads(threads > 0 ? threads : std::clamp(QThread::idealThreadCount() - 1, 1, 4))
{
    m_pool->setMaxThreadCount(m_threads);
}

LevelshotLoader::~LevelshotLoader()
{
    m_waiting.clear();
    // The running decodes post to the receiver; it goes (with what they posted) only after them.
    m_pool->waitForDone();
}

bool LevelshotLoader::take(size_t key)
{
    if (key >= m_seen.size())
        m_seen.resize(std::max(key + 1, m_seen.size() * 2), 0);
    if (m_seen[key])
        return false;
    m_seen[key] = 1;
    return true;
}

void LevelshotLoader::add(size_t key)
{
    if (!take(key))
        return;
    m_waiting.push_back(key);
    startMore();
}

void LevelshotLoader::putFirst(const std::vector<size_t>& keys)
{
    // The keys taken out of the queue (or newly asked for) in their order and put back in front.
    std::vector<size_t> first;
    first.reserve(keys.size());
    for (size_t key : keys) {
        if (take(key)) {
            first.push_back(key);
            continue;
        }
        auto at = std::find(m_waiting.begin(), m_waiting.end(), key);
        if (at == m_waiting.end())
            continue; // running or handed over
        m_waiting.erase(at);
        first.push_back(key);
    }
    m_waiting.insert(m_waiting.begin(), first.begin(), first.end());
    startMore();
}

bool LevelshotLoader::idle() const
{
    return m_waiting.empty() && m_running == 0;
}

void LevelshotLoader::resume()
{
    m_paused = false;
    startMore();
}

void LevelshotLoader::startMore()
{
    while (!m_paused && m_running < m_threads && !m_waiting.empty()) {
        size_t key = m_waiting.front();
        m_waiting.pop_front();
        const GameFileSource* found = m_source ? m_source(key) : nullptr;
        if (!found)
            continue; // nothing to show: the placeholder stays
        ++m_running;
        QObject* receiver = m_receiver.get();
        // The worker gets its own copy of the file's place and hands back an image that owns
        // its pixels; the pixmap is made from it on this thread.
        m_pool->start([this, receiver, key, source = *found, size = m_size] {
            QImage picture = DecodeLevelshot(source, size);
            QMetaObject::invokeMethod(
                receiver, [this, key, picture] { finished(key, picture); }, Qt::QueuedConnection);
        });
    }
}

void LevelshotLoader::finished(size_t key, const QImage& picture)
{
    --m_running;
    startMore();
    m_done(key, picture);
}

void LevelshotLoader::finish()
{
    resume();
    while (!idle()) {
        m_pool->waitForDone();
        QCoreApplication::sendPostedEvents(m_receiver.get(), QEvent::MetaCall);
    }
}
