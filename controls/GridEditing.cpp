/*
 * Turns keys, clicks and data-source notifications into moves of a table cursor and a current
 * column, and runs an in-place cell editor over the current cell of a view. The object links
 * itself into a data source, whose cursor holds the current row; the current column, whether the
 * editor is open and whether its text was changed are kept here. A move first writes changed
 * editor text into the field (storeEditor) and then moves, and the cursor's notifications coming
 * back reload the editor from the new row (refreshEditor). A new row that was inserted but never
 * touched is cancelled again by some moves off it and by leave.
 */
#include "controls/GridEditing.h"

#include "app/Messages.h"
#include "data/values/FieldText.h"

#include <algorithm>

namespace kavelon {

namespace {

// A character typed without a command modifier.
bool typesCharacter(const QString& text, Qt::KeyboardModifiers mods) {
    // Shift is allowed, so capitals count as typing; Ctrl, Alt or Meta make the key a command, and
    // only the first character is tested.
    return !text.isEmpty() && text.front().isPrint() &&
           !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

GridEditing::GridEditing(View& view) : view_(view) {}

// Unlinks so that the source no longer notifies an object that is gone.
GridEditing::~GridEditing() {
    if (dataSource_)
        dataSource_->removeLink(this);
}

// Setting the same source again does nothing; otherwise the old link goes before the new one is
// made, and the view is told of the new columns and row.
void GridEditing::setDataSource(TDataSource* source) {
    if (dataSource_ == source)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    view_.fieldsChanged();
    followCursor();
}

TableCursor* GridEditing::cursor() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

// Every key handler depends on this: with a closed cursor or no columns, keys are ignored.
bool GridEditing::active() const {
    const TableCursor* c = cursor();
    return c && c->Active() && view_.columnCount() > 0;
}

int GridEditing::currentRow() const {
    const TableCursor* c = cursor();
    // A cursor with no current row reports a negative index, which is read as row 0.
    return c ? std::max(c->currentIndex(), 0) : 0;
}

Field* GridEditing::currentField() const {
    if (!active() || currentColumn_ < 0 || currentColumn_ >= view_.columnCount())
        return nullptr;
    // A view column maps to a field through columnField, so column order on screen may differ from
    // field order.
    return &cursor()->Fields(view_.columnField(currentColumn_));
}

bool GridEditing::untouchedNewRow() const {
    const TableCursor* c = cursor();
    // True only while nothing was changed either in the cursor's new row or in the editor's text.
    return c && c->State() == dsInsert && !c->Modified() && !editorModified_;
}

// ---- keys --------------------------------------------------------------------------------------

GridEditing::KeyResult GridEditing::key(int key, Qt::KeyboardModifiers modifiers,
                                        const QString& text) {
    TableCursor* c = cursor();
    if (!active())
        return KeyResult::Ignored;
    // The keypad flag is dropped so that keypad keys act like the main ones, above all in the
    // exact NoModifier test of Insert.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int top = view_.topRow();
    const int page = view_.visibleRowCount();
    // For example, top 10, 20 visible rows and 25 rows gives min(30, 25) - 1 = 24.
    const int lastInView = std::min(top + page, c->rowCount()) - 1;
    switch (key) {
    case Qt::Key_Up:
        ctrl ? moveToRow(top) : upKey();
        break;
    case Qt::Key_Down:
        if (ctrl)
            moveToRow(lastInView);
        else
            downKey();
        break;
    case Qt::Key_PageUp:
        if (ctrl)
            moveToRow(top);
        else
            c->MoveBy(-page);
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            moveToRow(lastInView);
        else
            c->MoveBy(page);
        break;
    case Qt::Key_Home:
        // Ctrl+Home goes to the first row; a plain Home goes to the first column.
        ctrl ? c->First() : goToColumn(0);
        break;
    case Qt::Key_End:
        ctrl ? c->Last() : goToColumn(view_.columnCount() - 1);
        break;
    case Qt::Key_Left:
        // goToColumn clamps, so Left in column 0 and Right in the last column do nothing.
        goToColumn(ctrl ? 0 : currentColumn_ - 1);
        break;
    case Qt::Key_Right:
        goToColumn(ctrl ? view_.columnCount() - 1 : currentColumn_ + 1);
        break;
    case Qt::Key_Tab:
        nextCell(!shift);
        break;
    case Qt::Key_Backtab:
        nextCell(false);
        break;
    case Qt::Key_Insert:
        // Only a plain Insert adds a row; Shift+Insert is treated as a paste by editorKey.
        if (mods != Qt::NoModifier)
            return KeyResult::Ignored;
        c->Insert();
        break;
    case Qt::Key_Delete:
        // A plain Delete is left to the caller; only Ctrl+Delete deletes the record.
        if (!ctrl)
            return KeyResult::Ignored;
        deleteRecord();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter toggles: it stores and closes an open editor, and opens a closed one.
        if (editorMode_) {
            storeEditor();
            closeEditor();
        } else {
            openEditor();
        }
        break;
    case Qt::Key_F2:
        openEditor();
        break;
    case Qt::Key_Escape:
        escapeKey();
        break;
    default:
        if (!typesCharacter(text, mods))
            return KeyResult::Ignored;
        // A typed character opens the editor and goes into it, replacing the selected text.
        openEditor();
        // ToEditor tells the caller to pass the character into the now open editor; without a
        // current field the editor stays shut and the key is consumed.
        return editorMode_ ? KeyResult::ToEditor : KeyResult::Done;
    }
    return KeyResult::Done;
}

GridEditing::KeyResult GridEditing::editorKey(int key, Qt::KeyboardModifiers modifiers,
                                              const QString& text, bool pasteOrCut) {
    // Runs while the editor is open: moving keys go through key(), and for the rest it decides
    // whether the editor gets the key and whether the row must first go into edit.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return this->key(key, modifiers, text);
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier)
            return this->key(key, modifiers, text);
        break;
    case Qt::Key_Delete:
        if (ctrl)
            return this->key(key, modifiers, text);
        break;
    // The arrows move the caret inside a text being changed and leave the cell from its edges
    // or when the whole text is selected.
    case Qt::Key_Left:
    case Qt::Key_Home: {
        const Caret caret = view_.editorCaret();
        // The caret leaves the cell with Ctrl, with all text selected, or at position 0 with
        // nothing selected; otherwise the editor moves it.
        if (ctrl || caret.allSelected || (caret.position == 0 && !caret.selection))
            return this->key(key, modifiers, text);
        return KeyResult::ToEditor;
    }
    case Qt::Key_Right:
    case Qt::Key_End: {
        const Caret caret = view_.editorCaret();
        // For example, with a text of length 5 the cell is left only when the caret is at 5 with
        // nothing selected.
        if (ctrl || caret.allSelected || (caret.position == caret.length && !caret.selection))
            return this->key(key, modifiers, text);
        return KeyResult::ToEditor;
    }
    default:
        break;
    }

    Field* field = currentField();
    // Without a field the key is consumed rather than reaching the editor.
    if (!field)
        return KeyResult::Done;
    const bool typing = typesCharacter(text, mods);
    // Ctrl+Delete has already returned, so Delete here is the plain one that removes text.
    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete || pasteOrCut ||
                          (key == Qt::Key_Insert && shift);
    // Keys that neither type nor remove text, such as Shift+arrows or copy, go to the editor
    // without putting the row into edit.
    if (!typing && !deleting)
        return KeyResult::ToEditor;
    if (!canChangeField(*field)) {
        // Nothing here can change: what the field would take is dropped silently (an auto-number
        // takes digits), anything else with a beep.
        const FieldKind kind =
            field->kind() == FieldKind::AutoInc ? FieldKind::Integer : field->kind();
        if (typing && !fieldtext::accepts(kind, text.front()))
            return KeyResult::Refused;
        return KeyResult::Done;
    }
    if (typing && !fieldtext::accepts(field->kind(), text.front()))
        return KeyResult::Refused;
    // The editor gets the key only if the source actually went into edit.
    return askToEdit() ? KeyResult::ToEditor : KeyResult::Done;
}

bool GridEditing::canChangeField(const Field& field) const {
    const TableCursor* c = cursor();
    // A change is allowed when the cursor can be modified, the field is writable and the source is
    // editing or goes into edit by itself.
    return c && c->CanModify() && !field.ReadOnly() && dataSource_ &&
           (dataSource_->editing() || dataSource_->AutoEdit());
}

bool GridEditing::askToEdit() {
    // Already editing: no Edit call, so the caret and text are left alone.
    if (dataSource_->editing())
        return true;
    // The editor already holds the field's text; the row turning into the pending row must not
    // reset the caret under the key being typed.
    askingToEdit_ = true;
    // The flag is reset on a throwing Edit too; left set, it would block every later
    // refreshEditor.
    try {
        dataSource_->Edit();
    } catch (...) {
        askingToEdit_ = false;
        throw;
    }
    askingToEdit_ = false;
    // The refresh was held back while Edit ran, so only the editor's place is renewed.
    view_.placeEditor();
    return dataSource_->editing();
}

// ---- the editor --------------------------------------------------------------------------------

void GridEditing::openEditor() {
    if (!active() || !currentField())
        return;
    // An editor already open is only focused again; its text is not reloaded.
    if (!editorMode_) {
        editorMode_ = true;
        view_.revealRow();
        view_.revealColumn();
        // The text is loaded before the editor is shown, so it never appears with another cell's
        // value.
        refreshEditor();
        view_.showEditor();
    }
    view_.focusEditor();
    view_.changed();
}

void GridEditing::closeEditor() {
    if (!editorMode_)
        return;
    editorMode_ = false;
    // Closing drops unstored text; callers that keep it call storeEditor first, as Enter does.
    editorModified_ = false;
    view_.hideEditor();
    view_.changed();
}

void GridEditing::refreshEditor() {
    if (!editorMode_ || askingToEdit_)
        return;
    const Field* field = currentField();
    if (!field) {
        // With no current field left, an open editor cannot stay.
        closeEditor();
        return;
    }
    const TableCursor* c = cursor();
    const int row = c->currentIndex();
    // Without a current row the editor shows an empty value.
    const Value value = row >= 0 ? c->valueAt(row, field->index()) : Value();
    // The length limit is the field's size for a sized wide string, else 32767.
    view_.setEditorText(fieldtext::display(value, field->kind()),
                        field->kind() == FieldKind::WideString && field->Size() > 0 ? field->Size()
                                                                                    : 32767,
                        fieldtext::alignment(field->kind()));
    editorModified_ = false;
    view_.placeEditor();
}

void GridEditing::storeEditor() {
    // Unchanged text is never written, so moving through cells leaves the fields alone.
    if (!editorMode_ || !editorModified_)
        return;
    Field* field = currentField();
    if (!field)
        return;
    // parse may throw; editorModified_ then stays set and the text is kept for another try.
    field->setValue(fieldtext::parse(view_.editorText(), field->kind(), field->FieldName()));
    editorModified_ = false;
}

// ---- moving ------------------------------------------------------------------------------------

void GridEditing::goToColumn(int column) {
    // Clamping makes moves past either end stop at the edge column.
    column = std::clamp(column, 0, view_.columnCount() - 1);
    if (column == currentColumn_)
        return;
    // The text is stored first because storeEditor writes to currentField, which follows
    // currentColumn_.
    storeEditor();
    setCurrentColumn(column);
}

void GridEditing::setCurrentColumn(int column) {
    // max(0, ...) keeps the range valid when the view has no columns.
    currentColumn_ = std::clamp(column, 0, std::max(0, view_.columnCount() - 1));
    view_.revealColumn();
    refreshEditor();
    view_.changed();
}

void GridEditing::upKey() {
    TableCursor* c = cursor();
    // Up on an untouched new row at the end cancels it instead of moving.
    if (untouchedNewRow() && c->currentIndex() == c->rowCount() - 1) {
        c->Cancel();
        return;
    }
    c->MoveBy(-1);
}

bool GridEditing::downKey() {
    TableCursor* c = cursor();
    if (untouchedNewRow()) {
        // An untouched new last row stays put; false keeps Tab from wrapping to column 0.
        if (c->currentIndex() == c->rowCount() - 1)
            return false;
        c->Cancel();
        return true;
    }
    // MoveBy returns how far it moved; 0 means the cursor was already on the last row.
    if (c->MoveBy(1) != 0)
        return true;
    // Beyond the last row: a new row at the end, unless nothing can be added.
    if (!c->CanModify())
        return false;
    c->Append();
    return true;
}

void GridEditing::nextCell(bool forward) {
    const int columns = view_.columnCount();
    if (forward) {
        if (currentColumn_ < columns - 1) {
            goToColumn(currentColumn_ + 1);
            return;
        }
        // The text is stored before the row changes, since the new row would get it otherwise.
        storeEditor();
        if (downKey())
            setCurrentColumn(0);
        return;
    }
    if (currentColumn_ > 0) {
        goToColumn(currentColumn_ - 1);
        return;
    }
    // At the first cell of the first row, Shift+Tab does nothing.
    if (cursor()->currentIndex() <= 0)
        return;
    storeEditor();
    upKey();
    setCurrentColumn(columns - 1);
}

void GridEditing::escapeKey() {
    // A first Escape reverts the changed text and closes the editor; a later one cancels the row's
    // edit or insert.
    if (editorMode_ && editorModified_) {
        refreshEditor();
        closeEditor();
        return;
    }
    closeEditor();
    if (TableCursor* c = cursor(); c->State() == dsEdit || c->State() == dsInsert)
        c->Cancel();
}

void GridEditing::deleteRecord() {
    TableCursor* c = cursor();
    // Nothing to delete, so no question is asked.
    if (c->rowCount() == 0)
        return;
    if (messages().confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?")) !=
        MessageSeam::Answer::Ok)
        return;
    c->Delete();
}

void GridEditing::moveToRow(int row) {
    TableCursor* c = cursor();
    // Out-of-range rows and the current row are ignored, so no needless move notifications follow.
    if (!c || !c->Active() || row < 0 || row >= c->rowCount() || row == c->currentIndex())
        return;
    c->moveTo(row);
}

void GridEditing::moveBy(int distance) {
    if (distance != 0 && active())
        cursor()->MoveBy(distance);
}

void GridEditing::click(int row, int column, bool hadFocus) {
    const TableCursor* c = cursor();
    if (!active() || row < 0)
        return;
    // Clicking the current cell opens the editor only if the grid already had focus; a negative
    // column selects the row only.
    if (row == c->currentIndex() && (column == currentColumn_ || column < 0)) {
        if (column >= 0 && hadFocus)
            openEditor();
        return;
    }
    // The text is stored before the row moves, as in every other move.
    storeEditor();
    moveToRow(row);
    if (column >= 0)
        setCurrentColumn(column);
}

// Returns true when it cancelled an untouched new row; otherwise pending editor text is stored and
// it returns false.
bool GridEditing::leave() {
    if (!active())
        return false;
    if (untouchedNewRow()) {
        cursor()->Cancel();
        return true;
    }
    storeEditor();
    return false;
}

// ---- notifications -----------------------------------------------------------------------------

void GridEditing::followCursor() {
    view_.revealRow();
    view_.updateScrollBars();
    refreshEditor();
    view_.changed();
}

void GridEditing::dataFieldChanged(Field& field) {
    // Only a change to the edited field reloads the editor, so changes to other fields do not
    // overwrite typed text.
    if (editorMode_ && currentField() == &field)
        refreshEditor();
    view_.changed();
}

void GridEditing::dataRowChanged() {
    refreshEditor();
    view_.changed();
}

void GridEditing::dataRowsChanged() {
    view_.fieldsChanged();
    followCursor();
}

// The scroll distance is not needed; the view reads the new position itself.
void GridEditing::dataScrolled(int) {
    followCursor();
}

// May throw a conversion error: it ends the cursor operation that asked (Post, a move).
void GridEditing::dataWritePendingChanges() {
    // Writes the editor's text into the field before the cursor posts or moves.
    storeEditor();
}

void GridEditing::dataStateChanged() {
    view_.fieldsChanged();
    // A closed cursor or a view without columns cannot keep the editor open.
    if (!active())
        closeEditor();
    view_.updateScrollBars();
    view_.changed();
}

} // namespace kavelon
