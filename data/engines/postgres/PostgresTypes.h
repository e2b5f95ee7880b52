#pragma once
// PostgreSQL's type words for the program's kinds of column, both ways, and the casts that give a
// text parameter its column's type.

#include "data/Schema.h"
#include "data/engines/Engine.h"

#include <QString>

namespace kavelon::postgres {

// The PostgreSQL type that holds a column of this kind (publish's tables).
QString typeOf(const ColumnSchema& c);
// The cast a parameter of this kind is given in a statement ("::integer").
QString castOf(FieldKind kind);
// The kind a column of this PostgreSQL type is read as (format_type's words).
EngineColumn columnOf(const QString& name, const QString& type);

// "column is the value as read" with parameter n: dates by the instant, to the millisecond; a
// value the cursor could not hold exactly by the server's own text of it.
QString sameAs(const EngineColumn& c, const ColumnValue& read, int n);

} // namespace kavelon::postgres
