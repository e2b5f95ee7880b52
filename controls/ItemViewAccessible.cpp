/*
 * Gives drawn item views an accessibility tree without child widgets. ItemViewAccessible numbers
 * the headers and items as children, makes an ItemAccessible for a position the first time it is
 * asked for, registers it with QAccessible and keeps its id in a hash keyed by row and column. An
 * ItemAccessible holds only its view and position and asks the view for text, rect and state on
 * each call, so it never shows stale data. The accessibility functions pass events to an optional
 * listener and to QAccessible, and a reset first lets go of items whose position the view no
 * longer has.
 */
#include "controls/ItemViewAccessible.h"

#include <QWidget>
#include <algorithm>
#include <utility>

namespace kavelon {

// One item or column header of a view; it holds no state of its own but its place. An item whose
// place the view no longer has stays valid until the view lets it go (dropItemsGone), so that the
// tools can be told it went; meanwhile it shows nothing.
class ItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A row of -1 stands for the column header.
    ItemAccessible(const ItemViewAccessible* view, int row, int column)
        : view_(view), row_(row), column_(column) {}

    bool header() const { return row_ < 0; }
    int row() const { return row_; }
    int column() const { return column_; }

    bool inView() const {
        // The position is checked against the view each time, because rows and columns can change
        // after the item was made; a header also needs the view to have headers.
        if (!view_->isValid() || column_ < 0 || column_ >= view_->columns())
            return false;
        return header() ? view_->hasHeaders() : row_ < view_->rows();
    }
    bool isValid() const override { return view_->isValid(); }
    // There is no QObject per item; the view's interface is the parent.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<ItemViewAccessible*>(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        // An item the view no longer has returns empty text rather than another item's text.
        if (!inView())
            return {};
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            // Name and Value are both the shown text.
            return header() ? view_->headerText(column_) : view_->itemText(row_, column_);
        case QAccessible::Description:
            return header() ? QString() : view_->itemDescription(row_, column_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!inView())
            return {};
        return header() ? view_->headerRect(column_) : view_->itemRect(row_, column_);
    }
    QAccessible::Role role() const override {
        return header() ? QAccessible::ColumnHeader : view_->itemRole();
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!inView()) {
            // A gone item reports only invalid until dropItemsGone lets it go.
            s.invalid = true;
            return s;
        }
        // An empty rect means the item is scrolled out of view.
        if (rect().isEmpty()) {
            s.invisible = true;
            s.offscreen = true;
        }
        // Headers are never selectable or focusable.
        if (header())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = view_->itemSelected(row_, column_);
        int row = -1, column = -1;
        // Focused only while the view has the keyboard and this is its current item.
        s.focused = view_->hasKeyboard() && view_->currentItem(row, column) && row == row_ &&
                    column == column_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cell interface is offered only inside a table; list items stay plain.
        if (t == QAccessible::TableCellInterface && view_->role() == QAccessible::Table)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return !header() && view_->itemSelected(row_, column_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (header() || !view_->hasHeaders())
            return {};
        // The header comes from item(), so every cell in a column shares one header interface.
        return {view_->item(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    const ItemViewAccessible* view_;
    int row_;
    int column_;
};

namespace {

quint64 itemKey(int row, int column) {
    // Row in the high 32 bits, column in the low ones: row 2, column 3 gives (2 << 32) | 3; row -1
    // fills the high bits, so headers never clash with items.
    return (quint64(quint32(row)) << 32) | quint32(column);
}

} // namespace

ItemViewAccessible::ItemViewAccessible(QWidget* view, QAccessible::Role role,
                                       QAccessible::Role itemRole)
    : QAccessibleWidget(view, role), itemRole_(itemRole) {}

ItemViewAccessible::~ItemViewAccessible() {
    // Registered items still held are deleted with the view's interface.
    for (const QAccessible::Id id : std::as_const(items_))
        QAccessible::deleteAccessibleInterface(id);
}

void ItemViewAccessible::dropItemsGone() {
    for (auto it = items_.begin(); it != items_.end();) {
        // A null result means the id is no longer registered, so the entry is simply erased.
        auto* item = static_cast<ItemAccessible*>(QAccessible::accessibleInterface(*it));
        if (item && item->inView()) {
            ++it;
            continue;
        }
        if (item) {
            // Tools hear that the item went before its interface is deleted.
            QAccessibleEvent gone(item, QAccessible::ObjectDestroyed);
            accessibility::send(&gone);
        }
        QAccessible::deleteAccessibleInterface(*it);
        it = items_.erase(it);
    }
}

QString ItemViewAccessible::headerText(int) const {
    return {};
}

QString ItemViewAccessible::itemDescription(int, int) const {
    return {};
}

QRect ItemViewAccessible::headerRect(int) const {
    return {};
}

// With no override, an item is selected exactly when it is the current one.
bool ItemViewAccessible::itemSelected(int row, int column) const {
    int currentRow = -1, currentColumn = -1;
    return currentItem(currentRow, currentColumn) && row == currentRow && column == currentColumn;
}

bool ItemViewAccessible::hasKeyboard() const {
    return widget()->hasFocus();
}

QString ItemViewAccessible::name() const {
    return widget()->accessibleName();
}

int ItemViewAccessible::indexOf(int row, int column) const {
    // With 3 columns and headers, header column 1 is index 1 and row 2, column 1 is 3 + 6 + 1 =
    // 10.
    const int headers = hasHeaders() ? columns() : 0;
    return row < 0 ? column : headers + row * columns() + column;
}

QAccessibleInterface* ItemViewAccessible::item(int row, int column) const {
    // Negative rows are accepted only when there are headers; any of them is then read as the
    // header row.
    if (column < 0 || column >= columns() || row >= rows() || (row < 0 && !hasHeaders()))
        return nullptr;
    row = std::max(row, -1);
    const quint64 key = itemKey(row, column);
    // An existing interface is handed out again, so tools meet one object per position.
    if (const auto found = items_.constFind(key); found != items_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* made = new ItemAccessible(this, row, column);
    // Registering hands the item to QAccessible; only its id is kept here.
    items_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int ItemViewAccessible::childCount() const {
    // For example, 4 rows, 3 columns and headers give 15 children.
    return (rows() + (hasHeaders() ? 1 : 0)) * columns();
}

QAccessibleInterface* ItemViewAccessible::child(int index) const {
    const int cols = columns();
    if (index < 0 || cols <= 0 || index >= childCount())
        return nullptr;
    const int headers = hasHeaders() ? cols : 0;
    if (index < headers)
        return item(-1, index);
    // Inverse of indexOf: index 10 with 3 columns and headers gives row 7 / 3 = 2, column 7 % 3 =
    // 1.
    return item((index - headers) / cols, (index - headers) % cols);
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* it = dynamic_cast<const ItemAccessible*>(child);
    // Items of other views, and items the view no longer has, have no index.
    if (!it || it->parent() != this || !it->inView())
        return -1;
    return indexOf(it->row(), it->column());
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const {
    int row = -1, column = -1;
    if (!itemAt(QPoint(x, y), row, column))
        return nullptr;
    return item(row, column);
}

QAccessibleInterface* ItemViewAccessible::focusChild() const {
    int row = -1, column = -1;
    if (!hasKeyboard() || !currentItem(row, column))
        return nullptr;
    return item(row, column);
}

QString ItemViewAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        return name();
    case QAccessible::Value:
        return value();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface && role() == QAccessible::Table)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessibleInterface* ItemViewAccessible::cellAt(int row, int column) const {
    // Headers are not cells; they are reached through columnHeaderCells.
    return row < 0 ? nullptr : item(row, column);
}

int ItemViewAccessible::selectedCellCount() const {
    return int(selectedCells().size());
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const {
    int row = -1, column = -1;
    // At most one cell is selected: the current item.
    if (!currentItem(row, column))
        return {};
    return {item(row, column)};
}

QString ItemViewAccessible::rowDescription(int) const {
    return {};
}

// ---- events ------------------------------------------------------------------------------------

namespace accessibility {

namespace {

// One listener for the whole process.
Listener currentListener = nullptr;

} // namespace

void send(QAccessibleEvent* event) {
    if (currentListener)
        currentListener(event);
    // The listener hears the event first, then QAccessible, which forwards it only while a tool is
    // attached.
    QAccessible::updateAccessibility(event);
}

namespace {

ItemViewAccessible* viewInterface(QWidget* view) {
    // Null when the view's interface is not an ItemViewAccessible.
    return dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view));
}

} // namespace

bool listening() {
    return currentListener || QAccessible::isActive();
}

Listener setListener(Listener listener) {
    // The previous listener is returned so that the caller can put it back.
    const Listener previous = currentListener;
    currentListener = listener;
    return previous;
}

void currentItemMoved(QWidget* view, int row, int column, bool focused) {
    // Header rows are never current, so negative rows send nothing.
    if (!listening() || row < 0)
        return;
    const ItemViewAccessible* iface = viewInterface(view);
    // item() also creates the interface, so a tool that follows the event finds the child.
    if (!iface || !iface->item(row, column))
        return;
    const int index = iface->indexOf(row, column);
    // Selection is always sent; Focus follows only when the view has the keyboard.
    QAccessibleEvent selection(view, QAccessible::Selection);
    selection.setChild(index);
    send(&selection);
    if (focused) {
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(index);
        send(&focus);
    }
}

// An item's name is its text: the tools hear a changed text as its new name (an item has no value
// of its own for them).
void itemTextChanged(QWidget* view, int row, int column) {
    if (!listening() || row < 0)
        return;
    const ItemViewAccessible* iface = viewInterface(view);
    if (QAccessibleInterface* item = iface ? iface->item(row, column) : nullptr) {
        QAccessibleEvent event(item, QAccessible::NameChanged);
        send(&event);
    }
}

void itemsReset(QWidget* view) {
    if (!listening())
        return;
    // Gone items are dropped before the reset, so tools rebuilding the tree never query them.
    if (ItemViewAccessible* iface = viewInterface(view))
        iface->dropItemsGone();
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    send(&event);
}

void nameChanged(QWidget* view) {
    if (!listening())
        return;
    QAccessibleEvent event(view, QAccessible::NameChanged);
    send(&event);
}

void valueChanged(QWidget* view, const QString& value) {
    if (!listening())
        return;
    QAccessibleValueChangeEvent event(view, value);
    send(&event);
}

} // namespace accessibility

} // namespace kavelon
