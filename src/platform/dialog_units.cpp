#include "platform/dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {
int scale(int units, int base, int divisor)
{
    return (units * base + divisor / 2) / divisor;
}
} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    // Every control of every dialog is placed through this, nearly always with the same font:
    // the text measurement is kept for the last font rather than shaped again each time.
    struct Measured {
        QFont font;
        int baseX = 0;
        int baseY = 0;
        bool valid = false;
    };
    static Measured last;
    if (!last.valid || !(last.font == font)) {
        QFontMetrics metrics(font);
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        last = {font, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, metrics.height(), true};
    }
    m_baseX = last.baseX;
    m_baseY = last.baseY;
}

int DialogUnits::toPixelsX(int units) const
{
    return scale(units, m_baseX, 4);
}
int DialogUnits::toPixelsY(int units) const
{
    return scale(units, m_baseY, 8);
}

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const
{
    int left = toPixelsX(x), top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + cx) - left, toPixelsY(y + cy) - top);
}

QFont fontToFit(const QFont& font, int cx, int cy, const QSize& room)
{
    auto fits = [&](const QFont& candidate) {
        QSize size = DialogUnits(candidate).toPixels(0, 0, cx, cy).size();
        return size.width() <= room.width() && size.height() <= room.height();
    };
    if (fits(font))
        return font;
    // A font sized in pixels is measured in points here, so both kinds shrink alike.
    qreal start = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    qreal floor = std::min(start, kMinimumDialogPointSize);
    QFont smaller = font;
    for (qreal size = start - 0.5; size >= floor; size -= 0.5) {
        smaller.setPointSizeF(size);
        if (fits(smaller))
            return smaller;
    }
    smaller.setPointSizeF(floor);
    return smaller;
}
