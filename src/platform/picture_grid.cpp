// The picture controls: one image stretched over its rectangle, and a grid of picture tiles
// with captions.

#include "platform/controls.h"
#include "platform/qt_text.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace {

// Room around a tile's picture and between it and the caption, in pixels.
constexpr int kTileMargin = 4;

} // namespace

Picture::Picture(Dialog& dialog, const ControlTemplate& tpl, QLabel* label)
    : Control(dialog, tpl, label)
{
    label->setAlignment(Qt::AlignCenter);
    // The pixmap is scaled here, to the rectangle the template gave: never its size hint.
    label->setScaledContents(true);
}

void Picture::setPicture(const QPixmap& picture)
{
    auto* label = static_cast<QLabel*>(widget());
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(
            picture.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool Picture::hasPicture() const
{
    return !static_cast<QLabel*>(widget())->pixmap().isNull();
}

// The tiles as the view reads them: a caption and a tooltip made when the view asks for them,
// and a picture (or the placeholder).
class PictureGrid::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int count = 0;
    TileText caption;
    TileText toolTip;
    std::vector<QPixmap> pictures; // by row; null until the row's picture is there
    QPixmap placeholder;
    QSize pictureSize{128, 96};
    int captionLines = 2;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= count)
            return {};
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return caption ? toQString(caption(row)) : QString();
        case Qt::ToolTipRole: {
            QString tip = toolTip ? toQString(toolTip(row)) : QString();
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        case Qt::DecorationRole: {
            const QPixmap& picture = pictures[size_t(row)];
            return picture.isNull() ? placeholder : picture;
        }
        default:
            return {};
        }
    }
    void replace(int rows, TileText captions, TileText toolTips)
    {
        beginResetModel();
        count = std::max(0, rows);
        caption = std::move(captions);
        toolTip = std::move(toolTips);
        pictures.assign(size_t(count), QPixmap());
        endResetModel();
    }
    void changed(int row)
    {
        QModelIndex at = index(row);
        dataChanged(at, at, {Qt::DecorationRole});
    }
};

namespace {

// Draws a tile: its picture centred at the top, then each caption line cut to the tile's
// width, the first in bold, the later ones in the quieter text colour.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(const QSize& pictureSize, const int& captionLines, QObject* parent)
        : QStyledItemDelegate(parent), m_pictureSize(pictureSize), m_captionLines(captionLines)
    {
    }

    static QSize tileSize(const QSize& picture, int lines, const QFont& font)
    {
        return {picture.width() + 4 * kTileMargin, picture.height() + 3 * kTileMargin +
                                                       lines * QFontMetrics(font).height() +
                                                       kTileMargin};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return tileSize(m_pictureSize, m_captionLines, option.font);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel(option);
        initStyleOption(&panel, index);
        panel.text.clear();
        panel.icon = QIcon();
        panel.features &= ~QStyleOptionViewItem::HasDisplay & ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
        // The whole tile shows the selection: styles that mark only an item's text would leave
        // the caption in the selected text colour on the plain background.
        bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            QPalette::ColorGroup group =
                !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                : (option.state & QStyle::State_Active) ? QPalette::Active
                                                        : QPalette::Inactive;
            painter->fillRect(option.rect.adjusted(1, 1, -1, -1),
                              option.palette.brush(group, QPalette::Highlight));
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect.adjusted(1, 1, -1, -1);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }

        QRect area = option.rect.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin);
        QRect pictureRect(QPoint(area.center().x() - m_pictureSize.width() / 2, area.top()),
                          m_pictureSize);
        QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull())
            painter->drawPixmap(pictureRect, picture);

        QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        int y = pictureRect.bottom() + 1 + kTileMargin;
        painter->save();
        for (qsizetype i = 0; i < lines.size() && i < m_captionLines; ++i) {
            QFont font = option.font;
            font.setBold(i == 0);
            QPalette::ColorRole role = selected ? QPalette::HighlightedText
                                       : i >= 2 ? QPalette::PlaceholderText
                                                : QPalette::Text;
            painter->setPen(option.palette.color(role));
            y += drawLine(painter, QRect(area.left(), y, area.width(), 0), lines[i], font);
        }
        painter->restore();
    }

private:
    // Draws one line of text centred across `line`'s width below its top, cut with an ellipsis
    // when it is wider; gives the line's height. The text is laid out once when it fits, as
    // most do, twice when it must be cut.
    static int drawLine(QPainter* painter, const QRect& line, const QString& text,
                        const QFont& font)
    {
        QTextOption once;
        once.setWrapMode(QTextOption::NoWrap);
        QTextLayout layout(text, font, painter->device());
        layout.setTextOption(once);
        layout.beginLayout();
        QTextLine row = layout.createLine();
        layout.endLayout();
        if (row.isValid() && row.naturalTextWidth() > line.width()) {
            QFontMetrics metrics(font, painter->device());
            layout.setText(metrics.elidedText(text, Qt::ElideRight, line.width()));
            layout.beginLayout();
            row = layout.createLine();
            layout.endLayout();
        }
        if (row.isValid()) {
            qreal left = line.left() + (line.width() - row.naturalTextWidth()) / 2;
            layout.draw(painter, QPointF(left, line.top()));
        }
        // The height the tile's size was reckoned with.
        return QFontMetrics(font).height();
    }

private:
    const QSize& m_pictureSize;
    const int& m_captionLines;
};

// Calls back for the events of the kinds it watches, before the widget has them.
class EventWatch : public QObject {
public:
    EventWatch(std::initializer_list<QEvent::Type> types, std::function<void()> seen,
               QObject* parent)
        : QObject(parent), m_types(types), m_seen(std::move(seen))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (std::find(m_types.begin(), m_types.end(), event->type()) != m_types.end())
            m_seen();
        return false;
    }

private:
    std::vector<QEvent::Type> m_types;
    std::function<void()> m_seen;
};

} // namespace

PictureGrid::PictureGrid(Dialog& dialog, const ControlTemplate& tpl, QListView* view)
    : Control(dialog, tpl, view), m_model(new Model(view))
{
    // Rows that wrap, in the list mode: the icon mode would place each tile and keep a tree of
    // their places, which a thousand tiles make the first paint wait for.
    view->setViewMode(QListView::ListMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setWrapping(true);
    view->setFlow(QListView::LeftToRight);
    // Every tile has the grid's size: the view lays out a thousand tiles without measuring one.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setItemDelegate(new TileDelegate(m_model->pictureSize, m_model->captionLines, view));
    view->setModel(m_model);
    setPictureSize(m_model->pictureSize, m_model->captionLines);
    // Told once the view has settled: asking for the tiles in view from inside its resize or
    // scroll would make it lay the tiles out in the middle of that, and a burst of scrolling
    // asks only once.
    auto changed = [this, view] {
        if (m_viewChangePending)
            return;
        m_viewChangePending = true;
        QMetaObject::invokeMethod(
            view,
            [this] {
                m_viewChangePending = false;
                if (m_viewChanged)
                    m_viewChanged();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, view, changed);
    view->viewport()->installEventFilter(
        new EventWatch({QEvent::Resize, QEvent::Show}, changed, view));
    // The current tile is scrolled to once the view is shown: asked before, the view would lay
    // every tile out at once, and again when it is shown.
    view->installEventFilter(new EventWatch(
        {QEvent::Show},
        [this, view] {
            if (std::exchange(m_scrollOnShow, false) && view->currentIndex().isValid())
                view->scrollTo(view->currentIndex());
        },
        view));
}

PictureGrid::~PictureGrid() = default;

QListView* PictureGrid::view() const
{
    return static_cast<QListView*>(widget());
}

void PictureGrid::setTiles(int count, TileText caption, TileText toolTip)
{
    m_model->replace(count, std::move(caption), std::move(toolTip));
    // The view forgets its hidden rows when the model is reset.
    m_shown.assign(size_t(m_model->count), 1);
}

int PictureGrid::count() const
{
    return m_model->count;
}

std::string PictureGrid::caption(int row) const
{
    if (row < 0 || row >= count() || !m_model->caption)
        return {};
    return m_model->caption(row);
}

void PictureGrid::setPictureSize(const QSize& size, int captionLines)
{
    m_model->pictureSize = size;
    m_model->captionLines = std::max(0, captionLines);
    view()->setGridSize(TileDelegate::tileSize(size, m_model->captionLines, view()->font()));
    view()->setIconSize(size);
}

QSize PictureGrid::pictureSize() const
{
    return m_model->pictureSize;
}

void PictureGrid::setPlaceholder(const QPixmap& picture)
{
    m_model->placeholder = picture;
    view()->viewport()->update();
}

void PictureGrid::setPicture(int row, const QPixmap& picture)
{
    if (row < 0 || row >= count())
        return;
    m_model->pictures[size_t(row)] = picture;
    m_model->changed(row);
}

bool PictureGrid::hasPicture(int row) const
{
    return row >= 0 && row < count() && !m_model->pictures[size_t(row)].isNull();
}

void PictureGrid::showRow(int row, bool shown)
{
    if (row < 0 || row >= count() || bool(m_shown[size_t(row)]) == shown)
        return;
    m_shown[size_t(row)] = shown ? 1 : 0;
    view()->setRowHidden(row, !shown);
}

bool PictureGrid::isRowShown(int row) const
{
    return row >= 0 && row < count() && m_shown[size_t(row)];
}

int PictureGrid::currentIndex() const
{
    QModelIndex current = view()->currentIndex();
    return current.isValid() && view()->selectionModel()->isSelected(current) ? current.row() : -1;
}

void PictureGrid::setCurrentIndex(int row)
{
    if (row < 0 || row >= count()) {
        view()->selectionModel()->clear();
        return;
    }
    QModelIndex index = m_model->index(row);
    view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (view()->isVisible())
        view()->scrollTo(index);
    else
        m_scrollOnShow = true;
}

std::vector<int> PictureGrid::rowsInView() const
{
    std::vector<int> rows;
    QRect visible = view()->viewport()->rect();
    // The tiles run in rows from the top: from the first one in view up to the first one below.
    QModelIndex top = view()->indexAt(visible.topLeft() + QPoint(1, 1));
    for (int row = top.isValid() ? top.row() : 0; row < count(); ++row) {
        if (!isRowShown(row))
            continue;
        QRect tile = view()->visualRect(m_model->index(row));
        if (tile.top() > visible.bottom())
            break;
        if (tile.intersects(visible))
            rows.push_back(row);
    }
    return rows;
}

void PictureGrid::setViewChangedHook(std::function<void()> hook)
{
    m_viewChanged = std::move(hook);
}
