/*
 * Builds the shared dialog that adds one reference row. The constructor opens a cursor on the
 * given table through the main window's connection and binds one data source to it; subclasses
 * then lay out their controls and call addButtons. "Добавить" ends in saveAndRequery, which posts
 * the row, closes the dialog and has the list window's cursor requery. "Отмена" cancels the row
 * and closes. Any close runs FormClose under the guard. LabelledEntryDialog builds up to five
 * label and edit pairs from an EntryLayout and stores nothing while an edit is empty.
 */
#include "windows/reference/ReferenceEntryDialog.h"

#include "app/Buttons.h"
#include "app/FormSetup.h"
#include "app/Guard.h"
#include "app/Messages.h"
#include "app/Opening.h"
#include "controls/TDBEdit.h"
#include "windows/common/PendingRow.h"
#include "windows/shell/Unit1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

using namespace kavelon;

namespace {

// Built in the initializer list after ADOTable1, which the header declares first, so the cursor
// already exists here.
std::unique_ptr<TDataSource> dataSource(TableCursor* cursor) {
    auto source = std::make_unique<TDataSource>();
    source->setObjectName(QStringLiteral("DataSource1"));
    source->setDataSet(cursor);
    return source;
}

} // namespace

namespace entry {

QLabel* label(QWidget* parent, const QString& name, const QString& caption, QPoint at,
              const QFont& font, int room) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFont(font);
    // The width is checked before each narrowing, so after Condensed the loop ends even if the
    // label is still too wide. For example, with room 92 and a label 110 wide, SemiCondensed is
    // tried; if it is still wider than 92, Condensed follows. A room of zero or less leaves the
    // font as given.
    for (const int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        if (room <= 0 || l->sizeHint().width() <= room)
            break;
        QFont narrower = font;
        narrower.setStretch(stretch);
        l->setFont(narrower);
    }
    l->move(at);
    // Sizes the label to its final font, after any narrowing.
    l->adjustSize();
    return l;
}

TDBEdit* dbEdit(QWidget* parent, const QString& name, QRect geometry, TDataSource* source,
                const QString& field) {
    auto* edit = new TDBEdit(parent);
    edit->setObjectName(name);
    // The height is always 21, whatever the rectangle's own height.
    edit->setGeometry(geometry.x(), geometry.y(), geometry.width(), 21);
    edit->setDataSource(source);
    edit->setDataField(field);
    return edit;
}

} // namespace entry

ReferenceEntryDialog::ReferenceEntryDialog(const char* objectName, const QString& caption,
                                           const QString& table, QSize client)
    : ADOTable1(tableCursor(QStringLiteral("ADOTable1"), Form1->ADOConnection1.get(), table)),
      DataSource1(dataSource(ADOTable1.get())) {
    setUpForm(this, QLatin1String(objectName), caption, client);
    openAtStart(*ADOTable1);
}

ReferenceEntryDialog::~ReferenceEntryDialog() = default;

void ReferenceEntryDialog::addButtons(QRect add, QRect cancel, const QFont& font) {
    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    for (auto [b, place] : {std::pair{Button1, add}, std::pair{Button2, cancel}}) {
        // Each button is 25 high; the place's height is ignored.
        b->setGeometry(place.x(), place.y(), place.width(), 25);
        b->setFont(font);
        // Neither is a default button: Enter in an edit does not press "Добавить".
        b->setAutoDefault(false);
        b->setDefault(false);
        fitCaption(b);
    }
    connect(Button1, &QPushButton::clicked, this,
            guarded(this, &ReferenceEntryDialog::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            guarded(this, &ReferenceEntryDialog::Button2Click));
}

void ReferenceEntryDialog::saveAndRequery() {
    // If Post throws, close and Requery are never reached, so the dialog stays open with the row
    // pending. The list requeries only once the row is stored, and the close's FormClose finds
    // nothing pending.
    ADOTable1->Post();
    close();
    listCursor().Requery();
}

void ReferenceEntryDialog::Button2Click() {
    // Cancel comes before close, so FormClose, run by the close, finds no row pending.
    ADOTable1->Cancel();
    close();
}

// The close box does what "Отмена" does: a half-filled row is never stored later unchecked.
void ReferenceEntryDialog::FormClose() {
    dropRowOnClosing(*ADOTable1);
}

void ReferenceEntryDialog::closeEvent(QCloseEvent* event) {
    // The base handler then runs and accepts the close.
    guard([this] { FormClose(); });
    QWidget::closeEvent(event);
}

LabelledEntryDialog::LabelledEntryDialog(const EntryLayout& layout)
    : ReferenceEntryDialog(layout.objectName, layout.caption, layout.table, layout.client) {
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    TDBEdit** edits[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5};
    // Rows past the fifth are ignored, because only five label and edit slots exist.
    for (std::size_t i = 0; i < layout.rows.size() && i < std::size(labels); ++i) {
        const EntryRow& row = layout.rows[i];
        *labels[i] =
            entry::label(this, QStringLiteral("Label%1").arg(i + 1), row.label, row.labelAt,
                         layout.labelFont, row.edit.left - row.labelAt.left - 4);
        *edits[i] = entry::dbEdit(this, QStringLiteral("DBEdit%1").arg(i + 1), row.edit,
                                  DataSource1.get(), row.field);
        (*labels[i])->setBuddy(*edits[i]); // the edit's name for a screen reader
        // The edits kept here, in row order, serve both the tab chain and the empty check in
        // Button1Click.
        edits_.push_back(*edits[i]);
    }
    addButtons(layout.add, layout.cancel,
               layout.georgiaButtons ? pixelFont(QStringLiteral("Georgia"), 13) : font());
    // Tab order runs through the edits in row order, then "Добавить", then "Отмена".
    QWidget* previous = nullptr;
    for (QWidget* w : edits_) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    setTabOrder(previous, Button1);
    setTabOrder(Button1, Button2);
    edits_.front()->setFocus();
}

void LabelledEntryDialog::Button1Click() {
    // Stops at the first empty edit: the message is shown and nothing is posted, so the row stays
    // pending and the dialog open.
    for (TDBEdit* edit : edits_)
        if (edit->text().isEmpty()) {
            messages().messageBox(QStringLiteral("Не все поля заполнены"));
            return;
        }
    saveAndRequery();
}
