/*
 * Shows a lookup combo box's list as a frameless popup below the box, drawing the rows of the
 * box's list cursor as columns of its list fields, at most seven at a time, with a scroll bar when
 * there are more. top_ holds the first row shown and is kept in step with the scroll bar. A row is
 * highlighted only when its key field matches the box's list value. popup() sizes and places the
 * window and brings the current row into view through currentMoved(). Keys go to the box; a press
 * and drag move the highlight through the box, with a timer scrolling on while the pointer is
 * above or below the rows, and a release over the rows closes the list with a choice.
 */
#include "controls/LookupList.h"

#include "app/Guard.h"
#include "controls/ItemViewAccessible.h"
#include "controls/TDBLookupComboBox.h"
#include "data/values/FieldText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace kavelon {

namespace {
// Upper limit of the list's height in rows; a shorter list shrinks to its row count.
constexpr int maxRowsShown = 7;
// The one-pixel border drawn in paintRows; every row, column and hit test is offset by it.
constexpr int frameWidth = 1;
} // namespace

// As a Qt::Popup parented to the box, the list is its own window, which Qt closes on a press
// elsewhere. Without mouse tracking, move events arrive only while a button is held, which is all
// dragTo needs.
LookupList::LookupList(TDBLookupComboBox* box)
    : QWidget(box, Qt::Popup | Qt::FramelessWindowHint), box_(box),
      scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(box->objectName() + QStringLiteral("List"));
    setAttribute(Qt::WA_WindowPropagation);
    setMouseTracking(false);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    // A drag of the thumb sets top_ directly; scrollTo blocks this signal, so a scroll made in
    // code does not come back through here.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        top_ = value;
        update();
    });
    accessibility::install();
    // While the pointer is held above or below the rows, each 50 ms tick moves the highlight one
    // more row in the direction of dragStep_.
    dragScroll_.setInterval(50);
    connect(&dragScroll_, &QTimer::timeout, this,
            [this] { guard([&] { box_->moveHighlightBy(dragStep_); }); });
}

int LookupList::rowCount() const {
    const TableCursor* cursor = box_->listCursor();
    return cursor ? cursor->rowCount() : 0;
}

// Font height plus 2 px, so a 13 px font gives 15 px rows.
int LookupList::rowHeight() const {
    return fontMetrics().height() + 2;
}

int LookupList::visibleRows() const {
    const int rows = rowCount();
    // One to six rows give that many; zero rows or seven and more give seven, so an empty list
    // still opens seven rows tall.
    return rows > 0 && rows < maxRowsShown ? rows : maxRowsShown;
}

// The width left for text between the borders, less the scroll bar when shown: 200 px wide with a
// 16 px bar gives 182.
int LookupList::textWidth() const {
    return width() - 2 * frameWidth - (scrollBar_->isVisible() ? scrollBar_->width() : 0);
}

// Returns column boundaries, so n edges mean n-1 columns. Each field but the last gets
// DisplayWidth zero-widths plus 4 px, and the last takes what is left. Fields are dropped once
// left reaches the right edge. With a right edge of 183 and zero 7 px wide, widths 10 and 20 give
// {1, 75, 183}; a first width of 30 gives 215 and stops at {1, 183}, one column.
std::vector<int> LookupList::columnEdges() const {
    std::vector<int> edges;
    const std::vector<Field*> fields = box_->listFields();
    const int right = frameWidth + textWidth();
    const int zero = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int left = frameWidth;
    for (std::size_t i = 0; i < fields.size() && left < right; ++i) {
        edges.push_back(left);
        left += i + 1 < fields.size() ? fields[i]->DisplayWidth() * zero + 4 : right - left;
    }
    edges.push_back(qMin(left, right));
    return edges;
}

// Each list field's display text joined with ", "; a row outside the cursor gives an empty string.
QString LookupList::rowText(int row) const {
    const TableCursor* cursor = box_->listCursor();
    if (!cursor || row < 0 || row >= rowCount())
        return {};
    QStringList texts;
    for (const Field* f : box_->listFields())
        texts << fieldtext::display(cursor->valueAt(row, f->index()), f->kind());
    return texts.join(QStringLiteral(", "));
}

// Checked per row, so every row whose key matches the list value is drawn highlighted; with no
// list value, none is.
bool LookupList::rowHighlighted(int row) const {
    const TableCursor* cursor = box_->listCursor();
    const Field* key = box_->listKeyField();
    return cursor && key && box_->hasListValue_ && row >= 0 && row < rowCount() &&
           box_->keyMatches(cursor->valueAt(row, key->index()), box_->listValue_);
}

// Only the cursor's current row is considered; -1 when that row does not match the list value.
int LookupList::highlightedRow() const {
    const TableCursor* cursor = box_->listCursor();
    const int row = cursor ? cursor->currentIndex() : -1;
    return rowHighlighted(row) ? row : -1;
}

// An empty rect for rows scrolled out of view or past the last row.
QRect LookupList::rowRect(int row) const {
    if (row < top_ || row >= top_ + visibleRows() || row >= rowCount())
        return {};
    return QRect(frameWidth, frameWidth + (row - top_) * rowHeight(), textWidth(), rowHeight());
}

// Points on the border, on the scroll bar or below the last shown row give -1. With 15 px rows and
// top_ 4, y 33 gives 4 + 32/15 = 6.
int LookupList::rowAt(const QPoint& point) const {
    if (point.x() < frameWidth || point.x() >= frameWidth + textWidth() || point.y() < frameWidth)
        return -1;
    const int row = top_ + (point.y() - frameWidth) / rowHeight();
    return row < top_ + visibleRows() && row < rowCount() ? row : -1;
}

void LookupList::popup() {
    setFont(box_->font());
    const int rows = visibleRows();
    const int height = rows * rowHeight() + 2 * frameWidth;
    const QRect boxRect(box_->mapToGlobal(QPoint(0, 0)), box_->size());
    QPoint at(boxRect.left(), boxRect.bottom() + 1);
    const QScreen* screen = box_->screen();
    // QRect::bottom is inclusive, hence the +1. A box ending at y 1000 and a 107 px list with 1039
    // as the usable bottom gives 1108 > 1040, so the list opens above the box.
    if (screen && at.y() + height > screen->availableGeometry().bottom() + 1)
        at.setY(boxRect.top() - height);
    setGeometry(QRect(at, QSize(boxRect.width(), height)));

    const int count = rowCount();
    scrollBar_->setVisible(count > rows);
    // The range ends at the last possible top row, so the final page is full: 20 rows shown 7 at a
    // time give 0..13.
    scrollBar_->setRange(0, qMax(0, count - rows));
    scrollBar_->setPageStep(rows);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scrollBar_->setGeometry(width() - frameWidth - barWidth, frameWidth, barWidth,
                            height - 2 * frameWidth);
    // A top_ of -1 lets currentMoved clamp from 0 and scroll to the current row. Clearing
    // announcedRow_ makes the highlight after opening count as new.
    top_ = -1;
    announcedRow_ = -1;
    currentMoved();
    show();
    // The tools learn of the new set of items before the highlight within it is announced.
    accessibility::itemsReset(this);
    announceHighlight();
}

// The range is set anew because the row count may have changed. top_ is then clamped and moved
// only as far as it takes to show the current row. With 7 rows, 20 in all, top 0 and current 9,
// top becomes 3; with current 2 and top 5, it becomes 2.
void LookupList::currentMoved() {
    const TableCursor* cursor = box_->listCursor();
    const int rows = visibleRows();
    const int count = rowCount();
    scrollBar_->setRange(0, qMax(0, count - rows));
    int top = qBound(0, top_, qMax(0, count - rows));
    const int current = cursor ? cursor->currentIndex() : -1;
    if (current >= 0 && current < top)
        top = current;
    else if (current >= top + rows)
        top = current - rows + 1;
    scrollTo(top);
    update();
    announceHighlight();
}

// Runs only while a tool listens, and only when the row differs from the one last told. A hidden
// list counts as -1.
void LookupList::announceHighlight() {
    if (!accessibility::listening())
        return;
    const int row = isVisible() ? highlightedRow() : -1;
    if (row == announcedRow_)
        return;
    announcedRow_ = row;
    accessibility::currentItemMoved(this, row, 0, true);
}

void LookupList::scrollTo(int top) {
    top_ = top;
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setValue(top);
}

void LookupList::paintEvent(QPaintEvent*) {
    guard([&] { paintRows(); });
}

// Clears the background and frame first, so with no cursor an empty framed box is shown.
void LookupList::paintRows() {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.base());
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const TableCursor* cursor = box_->listCursor();
    if (!cursor)
        return;
    const std::vector<Field*> fields = box_->listFields();
    const std::vector<int> edges = columnEdges();
    const int shownColumns = int(edges.size()) - 1;
    const int height = rowHeight();
    // Fewer rows than visibleRows are drawn when the list ends before the window does.
    const int rows = qMin(visibleRows(), rowCount() - top_);
    for (int i = 0; i < rows; ++i) {
        const int row = top_ + i;
        const QRect line(frameWidth, frameWidth + i * height, textWidth(), height);
        const bool marked = rowHighlighted(row);
        if (marked)
            painter.fillRect(line, pal.highlight());
        painter.setPen(pal.color(marked ? QPalette::HighlightedText : QPalette::Text));
        for (int c = 0; c < shownColumns; ++c) {
            const Field* f = fields[c];
            // The cell is inset 2 px on each side of its edges, and the text is clipped to it, so
            // long values do not run into the next column.
            const QRect cell(edges[c] + 2, line.top(), edges[c + 1] - edges[c] - 4, height);
            const Value value = cursor->valueAt(row, f->index());
            painter.save();
            painter.setClipRect(cell);
            painter.drawText(cell, fieldtext::alignment(f->kind()) | Qt::AlignVCenter,
                             fieldtext::display(value, f->kind()));
            painter.restore();
        }
    }
    // A vertical line after every column but the last, over the full height of the list.
    painter.setPen(pal.color(QPalette::Mid));
    for (int c = 1; c < shownColumns; ++c)
        painter.drawLine(edges[c] - 1, frameWidth, edges[c] - 1, this->height() - frameWidth - 1);
}

// The box decides what keys mean for the list.
void LookupList::keyPressEvent(QKeyEvent* event) {
    guard([&] { box_->listKeyPress(event); });
}

// Within the rows, the highlight moves to the row under the pointer by a step from the cursor's
// current row. With top_ 3, 15 px rows and y 40, that is row 5; from current row 8, the step is
// -3.
void LookupList::dragTo(int y) {
    const TableCursor* cursor = box_->listCursor();
    if (!cursor || rowCount() == 0)
        return;
    const int listTop = frameWidth;
    const int listBottom = frameWidth + visibleRows() * rowHeight();
    if (y < listTop || y >= listBottom) {
        // Outside at the top or bottom: scroll on while the button is held.
        dragStep_ = y < listTop ? -1 : 1;
        // The first step is taken at once and the timer repeats it. If the timer is already
        // running, only the direction changes.
        if (!dragScroll_.isActive()) {
            box_->moveHighlightBy(dragStep_);
            dragScroll_.start();
        }
        return;
    }
    dragScroll_.stop();
    const int row = qMin(top_ + (y - listTop) / rowHeight(), rowCount() - 1);
    // With no list value yet, the move is made even on the current row (a step of 0), and
    // highlightChanged follows if the box still has none.
    if (row != cursor->currentIndex() || !box_->hasListValue_)
        box_->moveHighlightBy(row - cursor->currentIndex());
    if (!box_->hasListValue_)
        box_->highlightChanged();
}

void LookupList::mousePressEvent(QMouseEvent* event) {
    guard([&] {
        const QPoint pos = event->position().toPoint();
        if (!rect().contains(pos)) {
            // A press outside closes the list without a choice; on the box it must not reopen it.
            const QPoint onBox = box_->mapFromGlobal(event->globalPosition().toPoint());
            if (box_->rect().contains(onBox)) {
                // WA_NoMouseReplay stops Qt replaying the press to the box. closingPress_ lasts
                // until the zero-delay timer clears it, which gives the box one chance to read it
                // through takeClosingPress.
                setAttribute(Qt::WA_NoMouseReplay);
                closingPress_ = true;
                QTimer::singleShot(0, this, [this] { closingPress_ = false; });
            }
            box_->CloseUp(false);
            return;
        }
        // Only the left button counts, and only left of the scroll bar's strip.
        if (event->button() != Qt::LeftButton || pos.x() >= frameWidth + textWidth())
            return;
        dragging_ = true;
        dragTo(pos.y());
    });
}

void LookupList::mouseMoveEvent(QMouseEvent* event) {
    guard([&] {
        if (dragging_ && (event->buttons() & Qt::LeftButton))
            dragTo(event->position().toPoint().y());
    });
}

void LookupList::mouseReleaseEvent(QMouseEvent* event) {
    guard([&] {
        dragScroll_.stop();
        if (!dragging_ || event->button() != Qt::LeftButton)
            return;
        dragging_ = false;
        const QPoint pos = event->position().toPoint();
        // A release outside the rows stops the drag but leaves the list open and the highlight
        // where it was.
        if (rect().contains(pos) && pos.x() < frameWidth + textWidth())
            box_->CloseUp(true);
    });
}

void LookupList::wheelEvent(QWheelEvent* event) {
    guard([&] {
        // Each 120-unit notch scrolls three rows against the wheel's direction, clamped to the
        // bar's range: +240 moves top_ up 6. The highlight stays put.
        const int steps = event->angleDelta().y() / 120;
        scrollTo(qBound(0, top_ - steps * 3, scrollBar_->maximum()));
        update();
    });
}

void LookupList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    dragScroll_.stop();
    dragging_ = false;
    // Drag state and the replay attribute are reset, so the next popup starts clean.
    setAttribute(Qt::WA_NoMouseReplay, false);
    // Qt closes a popup by itself on a press elsewhere; that is a close without a choice.
    if (box_->listVisible())
        box_->listClosedOutside();
}

// Returns whether the press that closed the list was on the box, and clears it, so it is answered
// once.
bool LookupList::takeClosingPress() {
    const bool was = closingPress_;
    closingPress_ = false;
    return was;
}

} // namespace kavelon
