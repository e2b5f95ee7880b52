// SQLite's type words: the declared types of the tables this program makes, and the kinds that
// the declared types of any file's columns are read as.
#include "data/engines/sqlite/SqliteTypes.h"

#include <QRegularExpression>
#include <QStringList>

namespace kavelon::sqlite {

using schema::quotedIdentifier;

namespace {

// Each kind maps to a type word that columnFromDeclaredType reads back as the same kind. For
// example, WideString with size 40 becomes VARCHAR(40), which reads back as WideString of size 40,
// and MEMO reads back as Memo.
QString declaredType(const ColumnSchema& c) {
    switch (c.kind) {
    case FieldKind::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldKind::Integer:
        return QStringLiteral("INTEGER");
    case FieldKind::DateTime:
        return QStringLiteral("DATETIME");
    case FieldKind::WideString:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case FieldKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldKind::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldKind::Float:
        return QStringLiteral("FLOAT");
    case FieldKind::Currency:
        return QStringLiteral("CURRENCY");
    case FieldKind::Memo:
        return QStringLiteral("MEMO");
    case FieldKind::Blob:
        return QStringLiteral("BLOB");
    }
    // A kind outside the switch gives an empty type, and an empty type is read back as Blob.
    return {};
}
} // namespace

// The columns appear in schema order with quoted names, for example CREATE TABLE "T" ("Id" INTEGER
// PRIMARY KEY AUTOINCREMENT, "Name" VARCHAR(40)).
QString createStatement(const TableSchema& table) {
    QStringList columns;
    for (const ColumnSchema& c : table.columns)
        columns << quotedIdentifier(c.name) + QLatin1Char(' ') + declaredType(c);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quotedIdentifier(table.name), columns.join(QStringLiteral(", ")));
}

namespace {
// A whole-word match that ignores case: "int" matches INT, but "INTEGER" does not match INT.
bool isIdentifierOf(const QString& declared, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (declared.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

EngineColumn columnFromDeclaredType(const QString& name, const QString& declaredType,
                                    bool rowidAlias) {
    EngineColumn c;
    c.name = name;
    const QString t = declaredType.trimmed();
    // A rowid alias is AutoInc whatever type is declared, and it is never written by the program.
    if (rowidAlias) {
        c.kind = FieldKind::AutoInc;
        c.counter = true;
        c.updatable = false;
        return c;
    }
    // One word followed by one or two sizes in parentheses. "NVARCHAR (255)" gives base NVARCHAR
    // and size 255. "DECIMAL(10, 2)" gives base DECIMAL, and its sizes go unused because DECIMAL
    // maps to Currency.
    static const QRegularExpression sized(
        QStringLiteral("^(\\w+)\\s*\\(\\s*(\\d+)\\s*(,\\s*\\d+\\s*)?\\)$"));
    const QRegularExpressionMatch m = sized.match(t);
    const QString base = m.hasMatch() ? m.captured(1) : t;
    // Order matters here. Text words count as WideString only when they carry a size, so TEXT or
    // VARCHAR without one falls through to the Memo branch below.
    if (isIdentifierOf(base, {"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "TEXT"}) &&
        m.hasMatch()) {
        c.kind = FieldKind::WideString;
        c.size = m.captured(2).toInt();
    } else if (isIdentifierOf(base, {"INTEGER", "INT", "LONG", "BIGINT", "MEDIUMINT"})) {
        c.kind = FieldKind::Integer;
    } else if (isIdentifierOf(base, {"SMALLINT", "TINYINT", "INT2", "SHORT", "BYTE"})) {
        c.kind = FieldKind::SmallInt;
    } else if (isIdentifierOf(base, {"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
        c.kind = FieldKind::DateTime;
    } else if (isIdentifierOf(base, {"BOOLEAN", "BOOL", "BIT", "YESNO"})) {
        c.kind = FieldKind::Boolean;
    } else if (isIdentifierOf(base, {"REAL", "FLOAT", "DOUBLE", "SINGLE"})) {
        c.kind = FieldKind::Float;
    } else if (isIdentifierOf(base, {"CURRENCY", "MONEY", "DECIMAL", "NUMERIC"})) {
        c.kind = FieldKind::Currency;
    } else if (isIdentifierOf(base, {"TEXT", "MEMO", "CLOB", "VARCHAR", "NVARCHAR", "LONGTEXT"})) {
        c.kind = FieldKind::Memo;
    } else if (base.isEmpty() ||
               isIdentifierOf(base, {"BLOB", "BINARY", "VARBINARY", "IMAGE", "OLEOBJECT"})) {
        c.kind = FieldKind::Blob;
        c.updatable = false; // the program has no value that would write a blob back
    } else {
        // SQLite's own affinity rules for the rest.
        const QString u = base.toUpper();
        // Base is the whole trimmed text when it has no size in parentheses, so "UNSIGNED BIG INT"
        // contains INT and becomes Integer. Anything that matches none of these words becomes
        // Currency.
        if (u.contains(QLatin1String("INT")))
            c.kind = FieldKind::Integer;
        else if (u.contains(QLatin1String("CHAR")) || u.contains(QLatin1String("CLOB")) ||
                 u.contains(QLatin1String("TEXT")))
            c.kind = FieldKind::Memo;
        else if (u.contains(QLatin1String("REAL")) || u.contains(QLatin1String("FLOA")) ||
                 u.contains(QLatin1String("DOUB")))
            c.kind = FieldKind::Float;
        else
            c.kind = FieldKind::Currency;
    }
    return c;
}

} // namespace kavelon::sqlite
