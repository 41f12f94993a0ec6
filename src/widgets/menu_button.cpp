#include "widgets/menu_button.h"

#include "platform/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QStyle::State styleState(const OwnerDrawButton::DrawState& state, bool pressed)
{
    QStyle::State flags = QStyle::State_None;
    if (!state.disabled)
        flags |= QStyle::State_Enabled;
    flags |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (state.hovered && !state.disabled)
        flags |= QStyle::State_MouseOver;
    return flags;
}

void drawPanel(QPainter& painter, QWidget* widget, const QRect& rect, QStyle::State state)
{
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = rect;
    option.state = state;
    widget->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, widget);
}

void drawArrow(QPainter& painter, QWidget* widget, const QRect& rect, QStyle::State state,
               QStyle::PrimitiveElement arrow)
{
    QStyleOption option;
    option.initFrom(widget);
    int side = std::min(rect.width(), rect.height()) / 2;
    option.rect = QRect(0, 0, side, side);
    option.rect.moveCenter(rect.center());
    if (state & QStyle::State_Sunken)
        option.rect.translate(1, 1);
    option.state = state & ~QStyle::State_Sunken;
    widget->style()->drawPrimitive(arrow, &option, &painter, widget);
}

void drawFocus(QPainter& painter, QWidget* widget, const QRect& rect)
{
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.rect = rect.adjusted(3, 3, -3, -3);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

QPoint screenPoint(QWidget* widget, QPoint local)
{
    return widget->mapToGlobal(local);
}

} // namespace

void CArrowButton::attach(Dialog& dialog, int id)
{
    m_button = &dialog.control<OwnerDrawButton>(id);
    QWidget* widget = m_button->widget();
    m_button->setPainter([widget](QPainter& painter, const OwnerDrawButton::DrawState& state) {
        QRect rect = widget->rect();
        QStyle::State flags = styleState(state, state.pressed && !state.disabled);
        drawPanel(painter, widget, rect, flags);
        drawArrow(painter, widget, rect, flags, QStyle::PE_IndicatorArrowRight);
        if (state.focused)
            drawFocus(painter, widget, rect);
    });
}

int CArrowButton::TrackMenu(const Menu& menu)
{
    QWidget* widget = m_button->widget();
    return m_button->dialog().desktop().trackMenu(
        menu, widget, screenPoint(widget, QPoint(widget->width(), 0)), false);
}

void CSplitButton::attach(Dialog& dialog, int id)
{
    m_button = &dialog.control<OwnerDrawButton>(id);
    QWidget* widget = m_button->widget();
    m_button->setPressHook(
        [this, widget](int x, int) { m_arrowPressed = x >= widget->width() - kArrowWidth; });
    m_button->setKeyHook([this](int key, bool alt) {
        if (alt && key == Qt::Key_Down) {
            m_arrowPressed = true;
            m_button->notifyClicked();
            return true;
        }
        m_arrowPressed = false;
        return false;
    });
    m_button->setPainter([this, widget](QPainter& painter,
                                        const OwnerDrawButton::DrawState& state) {
        QRect whole = widget->rect();
        int width = whole.width();
        QRect arrowPart(width - kArrowWidth, 0, kArrowWidth, whole.height());
        QRect captionPart(0, 0, width - 16, whole.height());
        bool pressed = state.pressed && !state.disabled;
        bool arrowDown = pressed && m_arrowPressed;
        bool captionDown = pressed && !m_arrowPressed;
        drawPanel(painter, widget, captionPart, styleState(state, captionDown));
        drawPanel(painter, widget, arrowPart, styleState(state, arrowDown));
        drawArrow(painter, widget, arrowPart, styleState(state, arrowDown),
                  QStyle::PE_IndicatorArrowDown);
        if (state.focused && !pressed)
            drawFocus(painter, widget, whole);
        QStyleOptionButton text;
        text.initFrom(widget);
        text.rect = captionDown ? whole.translated(1, 1) : whole;
        widget->style()->drawItemText(
            &painter, text.rect, Qt::AlignCenter | Qt::TextShowMnemonic, widget->palette(),
            !state.disabled, static_cast<QAbstractButton*>(widget)->text(), QPalette::ButtonText);
    });
}

int CSplitButton::TrackMenu(const Menu& menu, bool rightAligned)
{
    QWidget* widget = m_button->widget();
    QPoint corner(rightAligned ? widget->width() : 0, widget->height());
    return m_button->dialog().desktop().trackMenu(menu, widget, screenPoint(widget, corner),
                                                  rightAligned);
}
