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

QImage stretched(QImage picture, const QSize& size)
{
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage decodeTga(const std::string& bytes, const QSize& size)
{
    TgaImage tga;
    if (!DecodeTga(bytes, tga, kMaxSide))
        return {};
    QImage picture(tga.rgba.data(), tga.width, tga.height, tga.width * 4, QImage::Format_RGBA8888);
    // Scaling copies the pixels out of `tga` before it goes.
    return stretched(picture, size);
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

LevelshotLoader::LevelshotLoader(QSize size, Done done, int threads)
    : m_size(size), m_done(std::move(done)), m_pool(std::make_unique<QThreadPool>()),
      m_receiver(std::make_unique<QObject>()),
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

void LevelshotLoader::add(size_t key, const GameFileSource& source)
{
    if (key >= m_seen.size())
        m_seen.resize(key + 1, 0);
    if (m_seen[key])
        return;
    m_seen[key] = 1;
    m_waiting.push_back({key, source});
    startMore();
}

void LevelshotLoader::putFirst(const std::vector<size_t>& keys)
{
    // The keys' picture requests, taken out in their order and put back in front.
    std::vector<Waiting> first;
    for (size_t key : keys) {
        auto at = std::find_if(m_waiting.begin(), m_waiting.end(),
                               [key](const Waiting& waiting) { return waiting.key == key; });
        if (at == m_waiting.end())
            continue;
        first.push_back(std::move(*at));
        m_waiting.erase(at);
    }
    m_waiting.insert(m_waiting.begin(), std::make_move_iterator(first.begin()),
                     std::make_move_iterator(first.end()));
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
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        QObject* receiver = m_receiver.get();
        m_pool->start([this, receiver, key = next.key, source = std::move(next.source),
                       size = m_size] {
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
