#include "platform/dialog_units.h"

#include <QFontMetrics>

namespace {
int scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }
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
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        last = {font, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, metrics.height(), true};
    }
    m_baseX = last.baseX;
    m_baseY = last.baseY;
}

int DialogUnits::toPixelsX(int units) const { return scale(units, m_baseX, 4); }
int DialogUnits::toPixelsY(int units) const { return scale(units, m_baseY, 8); }

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const
{
    int left = toPixelsX(x), top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + cx) - left, toPixelsY(y + cy) - top);
}
