/*
 * Names the column kinds and gives each kind a default display width; builds the five table
 * schemas from small per-kind helpers; finds a table by its name; and quotes SQL identifiers. Each
 * table is a function-local static, built on its first call and returned by reference from then
 * on. all() copies the five tables once into its own static vector. So the pointer find returns
 * points into that vector and stays valid for the rest of the program.
 */
#include "data/Schema.h"

#include <QStringList>

namespace kavelon {

QString fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldKind::Integer:
        return QStringLiteral("Integer");
    case FieldKind::DateTime:
        return QStringLiteral("DateTime");
    case FieldKind::WideString:
        return QStringLiteral("WideString");
    case FieldKind::Boolean:
        return QStringLiteral("Boolean");
    case FieldKind::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldKind::Float:
        return QStringLiteral("Float");
    case FieldKind::Currency:
        return QStringLiteral("Currency");
    case FieldKind::Memo:
        return QStringLiteral("Memo");
    case FieldKind::Blob:
        return QStringLiteral("Blob");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("Unknown");
}

int defaultDisplayWidth(FieldKind kind, int size) {
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        return 10;
    case FieldKind::SmallInt:
        return 6;
    case FieldKind::DateTime:
        return 18;
    case FieldKind::WideString:
        // A text column's default display width is its size: a text of 30 gets 30.
        return size;
    case FieldKind::Boolean:
        return 5;
    case FieldKind::Float:
    case FieldKind::Currency:
        return 10;
    case FieldKind::Memo:
    case FieldKind::Blob:
        return 10;
    }
    return 10;
}

namespace schema {

namespace {
using K = FieldKind;

// The only helper that marks its column read-only; the other helpers build writable columns.
ColumnSchema autoNumber(const char* name, int displayWidth = 10) {
    return {QString::fromUtf8(name), K::AutoInc, 0, displayWidth, true};
}
ColumnSchema integer(const char* name, int displayWidth = 10) {
    return {QString::fromUtf8(name), K::Integer, 0, displayWidth, false};
}
ColumnSchema dateTime(const char* name, int displayWidth = 18) {
    return {QString::fromUtf8(name), K::DateTime, 0, displayWidth, false};
}
// A negative display width means "the size": text(name, 20) gives size 20 and width 20, while
// text(name, 30, 20) gives size 30 and width 20.
ColumnSchema text(const char* name, int size, int displayWidth = -1) {
    return {QString::fromUtf8(name), K::WideString, size, displayWidth < 0 ? size : displayWidth,
            false};
}
ColumnSchema boolean(const char* name, int displayWidth = 5) {
    return {QString::fromUtf8(name), K::Boolean, 0, displayWidth, false};
}
} // namespace

const TableSchema& journal() {
    // Built once on the first call; C++ makes that first initialization of a local static
    // thread-safe.
    static const TableSchema t{journalTable,
                               {autoNumber("ID", 7), dateTime("Отправка", 10),
                                text("Населённый пункт", 30, 20), text("Клиент", 35, 20),
                                text("Водитель", 35, 20), text("Транспортное средство", 20),
                                integer("Вес груза", 12), integer("Сумма", 14)}};
    return t;
}

const TableSchema& clients() {
    static const TableSchema t{clientsTable,
                               {text("Наименование", 35, 25), text("ФИО Директора", 40, 25),
                                text("Адрес", 55, 40), text("Телефон", 255, 20)}};
    return t;
}

const TableSchema& settlements() {
    static const TableSchema t{settlementsTable,
                               {text("Наименование", 30, 40), integer("Растояние до НП", 40)}};
    return t;
}

const TableSchema& vehicles() {
    static const TableSchema t{vehiclesTable,
                               {autoNumber("Код"), text("Марка", 255, 25),
                                text("Госномер", 255, 10), text("Грузоподъёмность (кг)", 255, 25),
                                text("Расход (л/100км)", 255, 3),
                                text("Цена перев 1кг/1км", 255, 5)}};
    return t;
}

const TableSchema& drivers() {
    static const TableSchema t{driversTable,
                               {autoNumber("Код"), text("ФИО", 35, 19), integer("№ ВУ"),
                                boolean("Межд ВУ"), text("Адрес прописки", 40, 30),
                                integer("Контактный телефон", 7), text("Автомобиль", 30, 20)}};
    return t;
}

const std::vector<TableSchema>& all() {
    // The vector holds copies of the five tables in this order, so find returns one of these
    // copies.
    static const std::vector<TableSchema> tables{journal(), clients(), settlements(), vehicles(),
                                                 drivers()};
    return tables;
}

const TableSchema* find(const QString& tableName) {
    // The name must match exactly, case included; an unknown name gives nullptr.
    for (const TableSchema& t : all())
        if (t.name == tableName)
            return &t;
    return nullptr;
}

QString quotedIdentifier(const QString& name) {
    QString q = name;
    // Each inner double quote is doubled before the whole name is wrapped: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace schema
} // namespace kavelon
