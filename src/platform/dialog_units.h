#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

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

// The smallest point size a dialog is shrunk to so that it fits the screen: below it text
// stops being legible.
inline constexpr qreal kMinimumDialogPointSize = 7;

// The font `font` scaled down, in steps of half a point, until a client area of `cx` by `cy`
// dialog units fits `room`; `font` itself when it fits already, and never smaller than
// kMinimumDialogPointSize (or than `font`, when that is smaller still). Proportions are kept:
// both directions shrink with the one font.
QFont fontToFit(const QFont& font, int cx, int cy, const QSize& room);
