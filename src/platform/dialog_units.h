#pragma once

#include <QFont>
#include <QRect>

// Dialog units: a horizontal unit is a quarter of the font's average character width, a
// vertical one an eighth of its height, so a layout keeps its proportions at every font size.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(int x, int y, int cx, int cy) const;
    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};
