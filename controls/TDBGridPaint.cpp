// Drawing the grid: the title row, the indicator column and the rows in view. Only the rows that
// fit the viewport are read from the cursor, whatever its size.

#include "app/Guard.h"
#include "controls/GridEditor.h"
#include "controls/TDBGrid.h"
#include "data/values/FieldText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>

namespace kavelon {

namespace {

// The colour of the grid lines, which are drawn after the cells so they lie over any highlight
// fill.
const QColor lineColour(192, 192, 192);

// A fixed cell (title or indicator) drawn as a raised button face.
void paintFixedCell(QPainter& p, const QRect& r, const QPalette& palette) {
    // Light top and left edges against dark bottom and right edges give the raised look, and all
    // four lines sit on the rectangle's own edge pixels.
    p.fillRect(r, palette.button());
    p.setPen(palette.light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette.dark().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void TDBGrid::paintEvent(QPaintEvent* event) {
    guard([&] {
        QPainter p(viewport());
        const QRect area = viewport()->rect();
        // Only the damaged rectangle is cleared, while rows and titles are laid out against the
        // whole viewport.
        p.fillRect(event->rect(), palette().base());
        paintRows(p, area);
        paintTitles(p, area);
    });
}

void TDBGrid::paintTitles(QPainter& p, const QRect& area) const {
    // The corner is one pixel wider and taller than the indicator and title sizes, so it also
    // covers the line pixel that follows each of them.
    const QRect corner(0, 0, indicatorWidth_ + 1, titleHeight_ + 1);
    paintFixedCell(p, corner, palette());
    p.save();
    // Titles scrolled to the left are clipped at the indicator's right edge, so they never paint
    // over the corner.
    p.setClipRect(QRect(indicatorWidth_ + 1, 0, area.width(), titleHeight_ + 1));
    p.setFont(titleFont_);
    for (int col = 0; col < columnCount(); ++col) {
        const QRect r = titleRect(col);
        if (r.right() < indicatorWidth_)
            continue;
        // Columns run from left to right, so once one starts past the right edge, none after it
        // can show.
        if (r.left() > area.right())
            break;
        // The face is widened by one pixel to the left so that it shares the edge line with the
        // title before it.
        paintFixedCell(p, r.adjusted(-1, 0, 0, 0), palette());
        p.setPen(palette().buttonText().color());
        const QString title = columnTitle(col);
        p.save();
        // IntersectClip keeps the title-band clip too, so a long title is cut at its own cell
        // rather than spilling into the next.
        p.setClipRect(r.adjusted(0, 0, -1, 0), Qt::IntersectClip);
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.restore();
    }
    // The bar is drawn on the side of the target title facing away from the dragged one. Dragging
    // column 1 onto column 3 marks the right edge of column 3, and dragging 3 onto 1 marks the
    // left edge of column 1.
    if (dragColumn_ >= 0 && drag_ == Drag::Moving && dragTarget_ >= 0) {
        // Where the dragged title will land.
        const int x = dragTarget_ > dragColumn_ ? titleRect(dragTarget_).right() + 1
                                                : titleRect(dragTarget_).left() - 1;
        p.fillRect(QRect(x - 1, 0, 3, titleHeight_ + 1), palette().highlight());
    }
    p.restore();
}

void TDBGrid::paintRows(QPainter& p, const QRect& area) const {
    TableCursor* c = cursor();
    const int rows = c && c->Active() ? c->rowCount() : 0;
    const int top = titleHeight_ + 1;
    const int firstRow = topRow_;
    // With a viewport 200 high, a top of 21 and a rowHeight_ of 17, the sum is (200 - 21) / 18 =
    // 9, giving ten rows from topRow_ with the last partly visible. The result is then capped at
    // the cursor's last row.
    const int lastRow = std::min(rows - 1, topRow_ + (area.height() - top) / (rowHeight_ + 1));
    // The editor's focus also counts, so the current cell stays highlighted while it is being
    // edited.
    const bool focused = hasFocus() || editor_->hasFocus();
    const int current = c && c->Active() ? c->currentIndex() : -1;
    // Horizontal lines stop at the last column's right edge or at the viewport's edge, whichever
    // is nearer.
    const int dataRight = std::min(area.right(), columnLeft(columnCount()) - 1);
    const int rowsBottom = rowTop(lastRow + 1) - 1;

    p.save();
    p.setFont(font());
    // Cells, clipped right of the indicator.
    p.setClipRect(QRect(indicatorWidth_ + 1, top, area.width(), area.height()));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            const QRect cell = cellRect(row, col);
            if (cell.right() < indicatorWidth_)
                continue;
            if (cell.left() > area.right())
                break;
            const Field& field = c->Fields(columns_[std::size_t(col)].field);
            const bool isCurrent = row == current && col == currentColumn();
            // Only the current cell gets a fill, and only while the grid or its editor has the
            // focus.
            if (isCurrent && focused) {
                p.fillRect(cell, palette().highlight());
                p.setPen(palette().highlightedText().color());
            } else {
                p.setPen(palette().text().color());
            }
            const QString text = fieldtext::display(c->valueAt(row, field.index()), field.kind());
            p.save();
            p.setClipRect(cell, Qt::IntersectClip);
            p.drawText(cell.adjusted(2, 0, -2, 0), int(fieldtext::alignment(field.kind())), text);
            p.restore();
        }
    }
    // Lines: one after each column and below each row.
    p.setPen(lineColour);
    // With no rows, no lines are drawn at all, not even the column lines.
    if (rows > 0) {
        for (int col = 0; col < columnCount(); ++col) {
            const int x = columnLeft(col + 1) - 1;
            if (x > area.right())
                break;
            p.drawLine(x, top, x, rowsBottom);
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            const int y = rowTop(row + 1) - 1;
            p.drawLine(indicatorWidth_ + 1, y, dataRight, y);
        }
    }
    p.restore();

    // The indicator column, fixed at the left.
    for (int row = firstRow; row <= lastRow; ++row) {
        // Each indicator cell starts one pixel above its row and is two pixels taller, so its
        // button edges cover the grid lines on both sides.
        const QRect cell(0, rowTop(row) - 1, indicatorWidth_ + 1, rowHeight_ + 2);
        paintFixedCell(p, cell, palette());
        if (row == current)
            paintIndicator(p, cell, row);
    }
}

// The current row's mark: an arrow while browsing, an I-beam while its fields are being changed,
// an asterisk on a new row.
void TDBGrid::paintIndicator(QPainter& p, const QRect& cell, int) const {
    const TableCursor* c = cursor();
    if (!c)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(palette().buttonText().color());
    p.setBrush(palette().buttonText());
    const QPoint centre = cell.center();
    // In a cell 12 wide and 18 tall, h is 12 / 3 = 4, and it never drops below 3.
    const int h = std::max(3, std::min(cell.height(), cell.width()) / 3);
    switch (c->State()) {
    case dsBrowse: {
        // With h = 4 the arrow's corners are (cx-2, cy-4), (cx+3, cy) and (cx-2, cy+4), which
        // makes a triangle pointing right.
        const QPolygon arrow({QPoint(centre.x() - h / 2, centre.y() - h),
                              QPoint(centre.x() + h / 2 + 1, centre.y()),
                              QPoint(centre.x() - h / 2, centre.y() + h)});
        p.drawPolygon(arrow);
        break;
    }
    case dsEdit: {
        const int x = centre.x();
        p.drawLine(x, centre.y() - h, x, centre.y() + h);
        p.drawLine(x - 2, centre.y() - h, x + 2, centre.y() - h);
        p.drawLine(x - 2, centre.y() + h, x + 2, centre.y() + h);
        break;
    }
    case dsInsert: {
        const int x = centre.x(), y = centre.y();
        p.drawLine(x, y - h, x, y + h);
        // The two crossing diagonals together with the vertical line form the asterisk.
        p.drawLine(x - h, y - h / 2, x + h, y + h / 2);
        p.drawLine(x - h, y + h / 2, x + h, y - h / 2);
        break;
    }
    // Any other state of the cursor leaves the row's indicator cell without a mark.
    default:
        break;
    }
    p.restore();
}

} // namespace kavelon
