#include "windows/common/PendingRow.h"

#include "app/Guard.h"
#include "app/ModalShowing.h"
#include "controls/TDBLookupComboBox.h"
#include "data/cursor/TableCursor.h"

namespace kavelon {

bool finishRowOnClosing(TableCursor& cursor) {
    bool finished = false;
    guard([&] {
        const DataSetState state = cursor.State();
        if (state == dsEdit || state == dsInsert)
            cursor.CheckBrowseMode();
        finished = true;
    });
    // The program's end does not wait for a row that cannot be stored: its error has been shown,
    // and the row is dropped.
    if (!finished && programEnding()) {
        guard([&] { dropRowOnClosing(cursor); });
        return true;
    }
    return finished;
}

void dropRowOnClosing(TableCursor& cursor) {
    if (cursor.State() == dsInsert || cursor.State() == dsEdit)
        cursor.Cancel();
}

void rereadLookupLists(std::initializer_list<TableCursor*> lists,
                       std::initializer_list<TDBLookupComboBox*> boxes) {
    for (TableCursor* list : lists)
        if (list->Active())
            list->Requery();
    // Setting the key field again makes each box locate the row's value in its fresh list.
    for (TDBLookupComboBox* box : boxes)
        box->setKeyField(box->KeyField());
}

} // namespace kavelon
