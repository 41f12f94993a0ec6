#include "platform/dialog_units.h"

#include <QFontMetrics>

namespace {
int scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }
} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
}

int DialogUnits::toPixelsX(int units) const { return scale(units, m_baseX, 4); }
int DialogUnits::toPixelsY(int units) const { return scale(units, m_baseY, 8); }

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const
{
    int left = toPixelsX(x), top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + cx) - left, toPixelsY(y + cy) - top);
}
