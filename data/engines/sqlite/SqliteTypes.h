#pragma once
// SQLite's type words for the program's kinds of column, both ways.

#include "data/Schema.h"
#include "data/engines/Engine.h"

#include <QString>

namespace kavelon::sqlite {

// The CREATE TABLE statement of a table, with quoted identifiers and the declared SQLite types
// from which the engine reads the kinds back: INTEGER PRIMARY KEY AUTOINCREMENT, INTEGER,
// DATETIME, VARCHAR(N), BOOLEAN.
QString createStatement(const TableSchema& table);

// The kind, width and updatability that a declared SQLite type stands for.
EngineColumn columnFromDeclaredType(const QString& name, const QString& declaredType,
                                    bool rowidAlias);

} // namespace kavelon::sqlite
