// The accessibility interfaces of the drawn controls: the grid as a table of its rows with the
// field names as column headers, the closed lookup box as a combo box showing its text, its list
// as a list of its rows, the date box's calendar as a table of the six weeks shown under the day
// names, its selected date the focused day.

#include "app/Guard.h"
#include "controls/DateBoxCalendar.h"
#include "controls/GridEditor.h"
#include "controls/ItemViewAccessible.h"
#include "controls/LookupList.h"
#include "controls/TDBGrid.h"
#include "controls/TDBLookupComboBox.h"
#include "data/values/SystemLocale.h"

#include <QScrollBar>

namespace kavelon {

namespace {

// Gives screen readers and other assistive tools a view of four drawn controls by wrapping each
// one in an interface built on ItemViewAccessible or QAccessibleWidget. Each interface reads rows,
// texts, rectangles and the current item straight from its control on every call, so nothing is
// cached. controlInterface is the factory that picks the wrapper by class name, and install
// registers it with QAccessible once, however often it is called. Every rectangle handed out
// passes through onScreen, which clips a widget-local rectangle to the widget and maps it to
// global coordinates, giving an empty rectangle when none of it is in view.
QRect onScreen(const QWidget* widget, const QRect& rect) {
    const QRect shown = rect & widget->rect();
    return shown.isEmpty() ? QRect() : QRect(widget->mapToGlobal(shown.topLeft()), shown.size());
}

} // namespace

// Rows are the grid's data rows and columns are its fields; only the rows in the scrolled window
// get a rectangle.
class GridAccessible : public ItemViewAccessible {
public:
    explicit GridAccessible(TDBGrid* grid)
        : ItemViewAccessible(grid, QAccessible::Table, QAccessible::Cell) {}

    int rows() const override { return grid()->rowCount(); }
    int columns() const override { return grid()->columnCount(); }
    bool hasHeaders() const override { return true; }
    QString headerText(int column) const override { return grid()->columnTitle(column); }
    QString itemText(int row, int column) const override { return grid()->cellText(row, column); }

    QRect itemRect(int row, int column) const override {
        const TDBGrid* g = grid();
        // Rows scrolled out of view get an empty rectangle, so tools treat them as off screen;
        // e.g. with topRow 10 and 20 rows visible, only rows 10 to 29 qualify.
        if (row < g->topRow() || row >= g->topRow() + g->visibleRowCount())
            return {};
        // Cells run under the titles and the indicator when scrolled: only the part in view.
        QRect cell = g->cellRect(row, column);
        // The left edge is pushed one pixel past the indicator column, e.g. with an indicator 12
        // wide a cell starting at 5 begins at 13.
        cell.setLeft(std::max(cell.left(), g->indicatorWidth_ + 1));
        return onScreen(g->viewport(), cell);
    }
    QRect headerRect(int column) const override {
        const TDBGrid* g = grid();
        QRect title = g->titleRect(column);
        // Titles are clipped like cells, so a header never claims the indicator's area.
        title.setLeft(std::max(title.left(), g->indicatorWidth_ + 1));
        return onScreen(g->viewport(), title);
    }
    bool itemAt(const QPoint& global, int& row, int& column) const override {
        const TDBGrid* g = grid();
        const QPoint at = g->viewport()->mapFromGlobal(global);
        // Points outside the viewport, such as on the titles or the scroll bars, are no item even
        // where rowAt or columnAt could map them.
        if (!g->viewport()->rect().contains(at))
            return false;
        row = g->rowAt(at.y());
        column = g->columnAt(at.x());
        // A negative row or column means the point hits no cell.
        return row >= 0 && column >= 0;
    }
    bool currentItem(int& row, int& column) const override {
        const TDBGrid* g = grid();
        // An inactive grid, or a cursor with no current record, has no current cell.
        if (!g->active() || g->cursor()->currentIndex() < 0)
            return false;
        row = g->cursor()->currentIndex();
        column = g->currentColumn();
        return true;
    }
    // While a cell is edited, the in-place editor holds the focus, so the grid still counts as
    // having the keyboard.
    bool hasKeyboard() const override { return grid()->hasFocus() || grid()->editor_->hasFocus(); }
    // The window's own name for it, else the table it shows.
    QString name() const override {
        const QString own = widget()->accessibleName();
        if (!own.isEmpty())
            return own;
        const TableCursor* c = grid()->cursor();
        return c ? c->TableName() : QString();
    }

private:
    TDBGrid* grid() const { return static_cast<TDBGrid*>(widget()); }
};

// The lookup box's drop-down as a one-column list, named after the box that owns it.
class LookupListAccessible : public ItemViewAccessible {
public:
    explicit LookupListAccessible(LookupList* list)
        : ItemViewAccessible(list, QAccessible::List, QAccessible::ListItem) {}

    int rows() const override { return list()->rowCount(); }
    int columns() const override { return 1; }
    QString itemText(int row, int) const override { return list()->rowText(row); }
    QRect itemRect(int row, int) const override {
        // A hidden list has no rectangles, since none of its rows are on screen.
        return list()->isVisible() ? onScreen(list(), list()->rowRect(row)) : QRect();
    }
    bool itemAt(const QPoint& global, int& row, int& column) const override {
        row = list()->rowAt(list()->mapFromGlobal(global));
        column = 0;
        return row >= 0;
    }
    bool currentItem(int& row, int& column) const override {
        row = list()->highlightedRow();
        column = 0;
        return row >= 0;
    }
    // Every row holding the highlighted key is highlighted.
    bool itemSelected(int row, int) const override { return list()->rowHighlighted(row); }
    // The open list takes the keys while the box keeps the focus.
    bool hasKeyboard() const override { return list()->isVisible(); }
    // The box's own name for it, else its list columns.
    QString name() const override {
        // The list's parent widget is taken as the box; any other parent leaves the list without a
        // name.
        const auto* box = qobject_cast<const TDBLookupComboBox*>(list()->parentWidget());
        if (!box)
            return {};
        if (!box->accessibleName().isEmpty())
            return box->accessibleName();
        // ListField separates the shown field names with semicolons, so 'Name;City' is read out as
        // 'Name, City'.
        return box->ListField().split(QLatin1Char(';')).join(QStringLiteral(", "));
    }

private:
    LookupList* list() const { return static_cast<LookupList*>(widget()); }
};

// The closed lookup box: a combo box named by the label beside it (QAccessibleWidget takes the name
// of the label whose buddy it is), its value and its text what it shows; the open list is its
// child. Its text is read-only: typing in the box searches the list.
class LookupBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LookupBoxAccessible(TDBLookupComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // Tools ask for the text interface through interface_cast; only that interface is added here,
    // and every other type goes to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? shown() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded and collapsed follow the open list, so tools hear the box open and close.
        s.expanded = box()->listVisible();
        s.collapsed = !box()->listVisible();
        s.readOnly = true;
        return s;
    }

    QString text(int startOffset, int endOffset) const override {
        // Offsets index the shown text, e.g. for 'Moscow' offsets 1 and 4 give mid(1, 3), 'osc'.
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    // There is no caret or selection to report: the caret stays at 0 and every setter does
    // nothing, in line with the read-only state.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One attribute run, with no attributes, covers the whole text.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TDBLookupComboBox* box() const { return static_cast<TDBLookupComboBox*>(widget()); }
    QString shown() const { return box()->Text(); }
};

// Six weeks of seven days, each cell being the day that many days after firstShown.
class CalendarAccessible : public ItemViewAccessible {
public:
    explicit CalendarAccessible(DateBoxCalendar* calendar)
        : ItemViewAccessible(calendar, QAccessible::Table, QAccessible::Cell) {}

    static constexpr int Weeks = 6;

    int rows() const override { return Weeks; }
    int columns() const override { return 7; }
    bool hasHeaders() const override { return true; }
    QString headerText(int column) const override { return calendar()->dayName(column); }
    QString itemText(int row, int column) const override {
        // A cell reads only its day number; its description carries the full date in the system
        // locale's long format.
        return QString::number(dayAt(row, column).day());
    }
    QString itemDescription(int row, int column) const override {
        return systemLocale().toString(dayAt(row, column), QLocale::LongFormat);
    }
    QRect itemRect(int row, int column) const override {
        return onScreen(calendar(), calendar()->dayRect(dayAt(row, column)));
    }
    QRect headerRect(int column) const override {
        return onScreen(calendar(), calendar()->dayNameRect(column));
    }
    bool itemAt(const QPoint& global, int& row, int& column) const override {
        const QDate day = calendar()->dateAt(calendar()->mapFromGlobal(global));
        // Points outside the day grid give an invalid date, which means no cell.
        return day.isValid() && position(day, row, column);
    }
    bool currentItem(int& row, int& column) const override {
        // The selected date is the current cell, reported only while it falls within the 42 days
        // shown.
        return position(calendar()->selectedDate(), row, column);
    }
    QString name() const override { return calendar()->titleText(); }
    QString value() const override { return calendar()->dateText(calendar()->selectedDate()); }

private:
    DateBoxCalendar* calendar() const { return static_cast<DateBoxCalendar*>(widget()); }
    QDate dayAt(int row, int column) const {
        // E.g. row 2, column 3 is 2 * 7 + 3 = 17 days after firstShown.
        return calendar()->firstShown().addDays(row * 7 + column);
    }
    bool position(const QDate& day, int& row, int& column) const {
        const qint64 index = calendar()->firstShown().daysTo(day);
        // Only the 42 shown days have a position; e.g. a day 40 after firstShown is row 5, column
        // 5.
        if (index < 0 || index >= 7 * Weeks)
            return false;
        row = int(index / 7);
        column = int(index % 7);
        return true;
    }
};

namespace accessibility {

namespace {

// Non-widgets and any other class give nullptr, so QAccessible goes on to its other factories and
// its default interfaces.
QAccessibleInterface* controlInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(TDBGrid::staticMetaObject.className()))
        return new GridAccessible(static_cast<TDBGrid*>(object));
    if (className == QLatin1String(TDBLookupComboBox::staticMetaObject.className()))
        return new LookupBoxAccessible(static_cast<TDBLookupComboBox*>(object));
    if (className == QLatin1String(LookupList::staticMetaObject.className()))
        return new LookupListAccessible(static_cast<LookupList*>(object));
    if (className == QLatin1String(DateBoxCalendar::staticMetaObject.className()))
        return new CalendarAccessible(static_cast<DateBoxCalendar*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The function-local static runs the lambda a single time, thread-safely, so the factory is
    // installed once even though every calendar's constructor calls install.
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}

} // namespace accessibility

} // namespace kavelon
