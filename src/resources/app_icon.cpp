#include "resources/app_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon's pictures are decoded only when a size is asked for: a window shows one or two of
// them, and decoding all seven is a noticeable part of the launcher's start.
class LazyIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        (void)mode, (void)state;
        int wanted = std::max(size.width(), size.height());
        int chosen = kSizes[std::size(kSizes) - 1];
        for (int candidate : kSizes)
            if (candidate >= wanted) {
                chosen = candidate;
                break;
            }
        auto cached = m_pixmaps.find(chosen);
        if (cached == m_pixmaps.end())
            cached =
                m_pixmaps
                    .emplace(chosen, QPixmap(QStringLiteral(":/icons/kroveth-%1.png").arg(chosen)))
                    .first;
        if (cached->second.size() == size || size.isEmpty())
            return cached->second;
        return cached->second.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        int side = std::min({size.width(), size.height(), kSizes[std::size(kSizes) - 1]});
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("KrovethLazyIcon"); }

private:
    std::map<int, QPixmap> m_pixmaps;
};

} // namespace

QIcon applicationIcon()
{
    static const QIcon icon = [] {
        // The icons live in a static library, whose resources must be registered by hand.
        Q_INIT_RESOURCE(icons);
        return QIcon(new LazyIconEngine);
    }();
    return icon;
}
