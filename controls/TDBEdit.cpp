/*
 * Shows one field of a data source's data set in a line edit and writes edits back to it. The edit
 * stays read-only until the source is editing. A printable key the field kind accepts, or a key
 * that cuts, pastes or deletes, first asks the source to Edit; a rejected character beeps.
 * modified_ marks user edits not yet stored. Text is stored when focus moves to another control of
 * the same window, or when the source asks for pending changes; the source's other notifications
 * refresh the text or the look.
 */
#include "controls/TDBEdit.h"

#include "app/Guard.h"
#include "controls/RefusedFocus.h"
#include "data/values/FieldText.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace kavelon {

namespace {

// Kinds shown right-aligned while the field is not being typed in.
bool isNumberKind(FieldKind kind) {
    return kind == FieldKind::Integer || kind == FieldKind::AutoInc;
}

// Keys that change the text without typing a character.
bool changesText(const QKeyEvent* e) {
    const int key = e->key();
    // The keypad flag is ignored, so keypad Delete counts like Delete. Ctrl+Delete and
    // Ctrl+Backspace are left out.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !(mods & Qt::ControlModifier))
        return true;
    if (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X))
        return true;
    if (mods == Qt::ShiftModifier && key == Qt::Key_Insert)
        return true;
    return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
}

// The characters a key types, or nothing for a shortcut or a control key.
QString typedText(const QKeyEvent* e) {
    // A shortcut gives nothing, and so does text holding a control character such as a tab or
    // carriage return, so those keys pass on to changesText.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString t = e->text();
    for (const QChar ch : t)
        if (!ch.isPrint())
            return {};
    return t;
}

} // namespace

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    // textEdited fires for user edits only, not for setText, so refresh does not mark the text
    // modified.
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
}

TDBEdit::~TDBEdit() {
    // Unlinks so the source no longer notifies this widget.
    if (dataSource_)
        dataSource_->removeLink(this);
}

void TDBEdit::setDataSource(TDataSource* source) {
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    refresh();
}

void TDBEdit::setDataField(const QString& name) {
    dataField_ = name;
    refresh();
}

// Null without a source, a data set or an open data set; callers check it.
Field* TDBEdit::field() const {
    if (!dataSource_ || !dataSource_->DataSet() || !dataSource_->DataSet()->Active())
        return nullptr;
    return dataSource_->DataSet()->FindField(dataField_);
}

bool TDBEdit::canModify() const {
    const Field* f = field();
    return f && !f->ReadOnly();
}

void TDBEdit::refresh() {
    const Field* f = field();
    const QString shown = f ? fieldtext::display(f->value(), f->kind()) : QString();
    // Setting the same text again would lose the user's selection (a typed key replaces it).
    if (text() != shown)
        setText(shown);
    // Any unstored typing is dropped here along with its flag.
    modified_ = false;
    updateLook();
}

void TDBEdit::updateLook() {
    const Field* f = field();
    // Writable only when the field allows changes and the source is editing.
    setReadOnly(!(canModify() && dataSource_->editing()));
    // Setting the limit sets the text anew and would drop the selection.
    const int limit = f && f->kind() == FieldKind::WideString && f->Size() > 0 ? f->Size() : 32767;
    if (maxLength() != limit)
        setMaxLength(limit);
    // Numbers stand at the right except while focused and changeable, so the user types them
    // left-aligned.
    const bool rightAligned = f && isNumberKind(f->kind()) && !(hasFocus() && canModify());
    setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TDBEdit::storeText() {
    if (!modified_)
        return;
    Field* f = field();
    if (!f || !dataSource_->editing())
        return;
    // Parsed by the field's kind; if setValue does not return, modified_ stays set and the text is
    // kept.
    f->setValue(fieldtext::parse(text(), f->kind(), f->FieldName()));
    modified_ = false;
}

bool TDBEdit::askToEdit() {
    if (!canModify())
        return false;
    dataSource_->Edit();
    updateLook();
    // Success is judged by whether the edit became writable, so a source that stays browsing
    // answers false.
    return !isReadOnly();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    guard([&] {
        // Escape with no modifier puts the field's value back and selects it all.
        if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
            refresh();
            selectAll();
            event->accept();
            return;
        }
        const QString typed = typedText(event);
        if (!typed.isEmpty()) {
            const Field* f = field();
            // canModify means field() is non-null, so f is usable below. A key on a read-only
            // field is swallowed without a beep.
            if (!canModify()) {
                event->accept();
                return;
            }
            // Every character is checked before Edit is asked for, so a refused key never puts the
            // source into edit mode.
            for (const QChar ch : typed)
                if (!fieldtext::accepts(f->kind(), ch)) {
                    QApplication::beep();
                    event->accept();
                    return;
                }
            if (!askToEdit()) {
                event->accept();
                return;
            }
        } else if (changesText(event)) {
            if (!askToEdit()) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    });
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    guard([&] {
        QLineEdit::focusInEvent(event);
        updateLook();
    });
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    // stored is false only if the guarded code did not run to its end, as when storing fails; then
    // the focus is pulled back.
    bool stored = false;
    guard([&] {
        QLineEdit::focusOutEvent(event);
        updateLook();
        const Qt::FocusReason reason = event->reason();
        // Only a move to another control of this window stores; switching windows, a menu or a
        // popup leaves the text as typed.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason) {
            stored = true;
            return;
        }
        const QWidget* next = QApplication::focusWidget();
        // A focus going to a widget in another window keeps the typed text unstored.
        if (next && next->window() != window()) {
            stored = true;
            return;
        }
        storeText();
        stored = true;
    });
    if (!stored)
        keepFocusAfterError(event->reason());
}

void TDBEdit::keepFocusAfterError(Qt::FocusReason reason) {
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // The user, who has just read the error box, does not also get the button's action.
    if (reason == Qt::MouseFocusReason)
        dropPressOnItsWay();
}

void TDBEdit::contextMenuEvent(QContextMenuEvent* event) {
    guard([&] {
        // The unique_ptr deletes the menu once exec returns.
        std::unique_ptr<QMenu> menu(createStandardContextMenu());
        if (isReadOnly() && canModify()) {
            // The read-only edit of a browsing cursor offers cut, paste and delete all the same:
            // like the keys, they first ask to edit.
            for (QAction* action : menu->actions()) {
                const QString name = action->objectName();
                void (QLineEdit::*change)() = nullptr;
                if (name == QLatin1String("edit-cut"))
                    change = &QLineEdit::cut;
                else if (name == QLatin1String("edit-paste"))
                    change = &QLineEdit::paste;
                else if (name == QLatin1String("edit-delete"))
                    change = &QLineEdit::del;
                if (!change)
                    continue;
                // Paste stays enabled; cut and delete need a selection, as with a writable edit.
                action->setEnabled(name == QLatin1String("edit-paste") || hasSelectedText());
                // The standard slot is cut off, so the action only runs the Edit request followed
                // by the change.
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this, change] {
                    guard([&] {
                        if (askToEdit())
                            (this->*change)();
                    });
                });
            }
        }
        menu->exec(event->globalPos());
    });
}

void TDBEdit::dataFieldChanged(Field& f) {
    // Refreshes only for this edit's own field, looked up anew each time.
    if (&f == field())
        refresh();
}
void TDBEdit::dataRowChanged() {
    refresh();
}
void TDBEdit::dataRowsChanged() {
    refresh();
}
void TDBEdit::dataScrolled(int) {
    refresh();
}
void TDBEdit::dataWritePendingChanges() {
    // The source asks for unstored text before it writes.
    storeText();
}
void TDBEdit::dataStateChanged() {
    updateLook();
}

} // namespace kavelon
