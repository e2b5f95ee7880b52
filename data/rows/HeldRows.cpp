/*
 * Wraps shared, unchanging read rows with a store of the cursor's own that has the same column
 * kinds. Numbers below readCount_ address read rows and the rest address own rows, and a read row
 * is copied into the own store before any change.
 */
#include "data/rows/HeldRows.h"

#include <numeric>

namespace kavelon {

namespace {
std::vector<FieldKind> kindsOf(const RowStore& rows) {
    std::vector<FieldKind> kinds;
    for (int c = 0; c < rows.columnCount(); ++c)
        kinds.push_back(rows.kind(c));
    return kinds;
}
} // namespace

HeldRows::HeldRows(std::shared_ptr<const RowStore> read)
    : read_(std::move(read)), readCount_(read_ ? read_->rowCount() : 0),
      own_(read_ ? kindsOf(*read_) : std::vector<FieldKind>{}) {}

RowList HeldRows::allRows() const {
    // The shared list is handed out only while there are no own rows and it covers every read row.
    // Otherwise it builds 0…n-1, for example 0,1,2,3,4 for three read rows and two own ones.
    if (read_ && own_.rowCount() == 0 && read_->rowList().size() == std::size_t(readCount_))
        return read_->rowList();
    std::vector<int> rows(static_cast<std::size_t>(rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return RowList(std::move(rows));
}

int HeldRows::append(std::int64_t rowid) {
    return readCount_ + own_.append(rowid);
}

int HeldRows::ownCopyOf(int row) {
    if (row >= readCount_)
        return row;
    // The read row stays untouched, and its copy is numbered readCount_ plus its own index: with
    // 10 read rows, the first copy becomes row 10.
    const int copy = own_.append(read_->rowid(row));
    for (int c = 0; c < own_.columnCount(); ++c) {
        own_.setValue(copy, c, read_->value(row, c));
        if (const StoredValue* stored = read_->stored(row, c))
            own_.setStored(copy, c, *stored);
    }
    return readCount_ + copy;
}

std::size_t HeldRows::memoryUsage() const {
    return (read_ ? read_->memoryUsage() : 0) + own_.memoryUsage();
}

} // namespace kavelon
