#pragma once
// What a window does with a row left pending in its cursor when it closes, and how a dialog's
// lookup boxes catch up with rows added elsewhere since it was last shown.

#include <initializer_list>

namespace kavelon {

class TableCursor;
class TDBLookupComboBox;

// A grid window closing, by itself or at the program's end: the row in editing is finished as a
// move would finish it, posted when changed, dropped when untouched. When posting fails the
// error has been shown in the error box; returns false then (the window should stay open),
// except at the program's end, which drops the row.
bool finishRowOnClosing(TableCursor& cursor);

// A dialog closing by its close box: the row it was filling is dropped, as "Отмена" drops it.
void dropRowOnClosing(TableCursor& cursor);

// Reads each open list cursor again and has each box locate its value in the fresh list.
void rereadLookupLists(std::initializer_list<TableCursor*> lists,
                       std::initializer_list<TDBLookupComboBox*> boxes);

} // namespace kavelon
