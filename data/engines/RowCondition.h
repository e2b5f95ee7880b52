#pragma once
// The condition that names a row as it was read, for an update or a delete: its identity and
// every value read of it, so that a row someone else changed or deleted meanwhile matches
// nothing and the write is refused instead of overwriting the other change. Each engine says how
// its dialect compares a column with a parameter.

#include "data/engines/Engine.h"

#include <QString>
#include <functional>
#include <vector>

namespace kavelon {

// "column is the value of parameter n" in an engine's dialect; the value as read tells whether
// the comparison is with what the database holds exactly (ColumnValue::stored).
using ColumnComparison =
    std::function<QString(const EngineColumn& column, const ColumnValue& read, int parameter)>;

// "<identity> AND <each original compared>": identity is the engine's comparison of the row's
// identity with its parameter; the originals take parameters first, first + 1, ….
QString rowCondition(const QString& identity, const EngineTable& table,
                     const std::vector<ColumnValue>& originals, int first,
                     const ColumnComparison& sameAs);

} // namespace kavelon
