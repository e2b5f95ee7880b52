/*
 * Builds and reads the column-wise row store, shares repeated texts while loading, and converts
 * values into the form a field kind holds. Each field kind maps to one of three storages: 32-bit
 * integers (booleans as 0 or 1), day counts as doubles, or texts. Integer and day columns mark
 * empty cells in a bit vector, and text columns mark them with a null QString. Rows are appended
 * with every cell empty, then filled through the typed setters or setValue. Each setter first
 * drops any stored value of its cell, so setStored must come after the value is set.
 */
#include "data/rows/RowStore.h"

#include "data/Errors.h"

#include <QSet>
#include <cmath>
#include <limits>
#include <numeric>

namespace kavelon {

// Booleans share integer storage and are told apart on read by the column's kind. Every kind not
// listed here, floats and currency among them, is kept as text.
RowStore::Storage RowStore::storageOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
    case FieldKind::SmallInt:
    case FieldKind::Boolean:
        return Storage::Integer;
    case FieldKind::DateTime:
        return Storage::Days;
    default:
        return Storage::Text;
    }
}

// Every column starts with no cells; append gives each column a cell for every row.
RowStore::RowStore(const std::vector<FieldKind>& kinds) {
    columns_.reserve(kinds.size());
    for (FieldKind k : kinds)
        columns_.push_back(Column{k, storageOf(k), {}, {}, {}, {}});
}

// Reserves only the vector each column actually uses, plus null flags for non-text columns, so
// loading a known row count need not reallocate.
void RowStore::reserve(int rows) {
    rowids_.reserve(std::size_t(rows));
    for (Column& c : columns_) {
        switch (c.storage) {
        case Storage::Integer:
            c.integers.reserve(std::size_t(rows));
            break;
        case Storage::Days:
            c.days.reserve(std::size_t(rows));
            break;
        case Storage::Text:
            c.texts.reserve(std::size_t(rows));
            break;
        }
        if (c.storage != Storage::Text)
            c.nulls.reserve(std::size_t(rows));
    }
}

// Every column gets a cell in lockstep, so all vectors keep the length of rowids_. The
// placeholders 0 and 0.0 are masked by a true null flag, and the default QString is null, so the
// new row reads as empty throughout. Example: with 3 rows held, the new row is number 3.
int RowStore::append(std::int64_t rowid) {
    rowids_.push_back(rowid);
    for (Column& c : columns_) {
        switch (c.storage) {
        case Storage::Integer:
            c.integers.push_back(0);
            break;
        case Storage::Days:
            c.days.push_back(0.0);
            break;
        case Storage::Text:
            c.texts.emplace_back();
            break;
        }
        if (c.storage != Storage::Text)
            c.nulls.push_back(true);
    }
    return rowCount() - 1;
}

// Lists row numbers 0 to rowCount() - 1 in stored order. Rows appended afterwards are not in the
// list until it is made again.
void RowStore::listRows() {
    std::vector<int> rows(rowids_.size());
    std::iota(rows.begin(), rows.end(), 0);
    rowList_ = RowList(std::move(rows));
}

// A text cell is empty only when its QString is null; an empty but non-null text counts as a
// value.
bool RowStore::isNull(int row, int column) const {
    const Column& c = columns_[std::size_t(column)];
    return c.storage == Storage::Text ? c.texts[std::size_t(row)].isNull()
                                      : bool(c.nulls[std::size_t(row)]);
}

Value RowStore::value(int row, int column) const {
    const Column& c = columns_[std::size_t(column)];
    const auto r = std::size_t(row);
    switch (c.storage) {
    case Storage::Integer:
        if (c.nulls[r])
            return {};
        // A boolean column holds 0 or 1 and reads back as a boolean; any other integer column
        // reads back as an integer.
        return c.kind == FieldKind::Boolean ? Value::boolean(c.integers[r] != 0)
                                            : Value::integer(c.integers[r]);
    case Storage::Days:
        return c.nulls[r] ? Value() : Value::dateTime(DateTime{c.days[r]});
    case Storage::Text:
        return c.texts[r].isNull() ? Value() : Value::text(c.texts[r]);
    }
    return {};
}

void RowStore::setStored(int row, int column, StoredValue v) {
    // The key puts the row in the high 32 bits and the column in the low 32 bits.
    stored_[cellKey(row, column)] = std::move(v);
}

void RowStore::setNull(int row, int column) {
    // The stored form no longer describes the cell once it is emptied.
    forgetStored(row, column);
    Column& c = columns_[std::size_t(column)];
    if (c.storage == Storage::Text)
        c.texts[std::size_t(row)] = QString();
    else
        c.nulls[std::size_t(row)] = true;
}

// The column must be stored as integers. The null flag is cleared so that the placeholder stops
// hiding the value; setDays does the same for day columns.
void RowStore::setInteger(int row, int column, std::int32_t v) {
    forgetStored(row, column);
    Column& c = columns_[std::size_t(column)];
    c.integers[std::size_t(row)] = v;
    c.nulls[std::size_t(row)] = false;
}

void RowStore::setDays(int row, int column, double days) {
    forgetStored(row, column);
    Column& c = columns_[std::size_t(column)];
    c.days[std::size_t(row)] = days;
    c.nulls[std::size_t(row)] = false;
}

// The column must be stored as text. A null QString here empties the cell, just as setNull does.
void RowStore::setText(int row, int column, QString text) {
    forgetStored(row, column);
    columns_[std::size_t(column)].texts[std::size_t(row)] = std::move(text);
}

void RowStore::setValue(int row, int column, const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        setNull(row, column);
        break;
    case Value::Type::Integer:
        setInteger(row, column, v.toInteger());
        break;
    case Value::Type::Boolean:
        // Booleans are stored as 1 or 0.
        setInteger(row, column, v.toBoolean() ? 1 : 0);
        break;
    case Value::Type::DateTime:
        setDays(row, column, v.toDateTime().days);
        break;
    case Value::Type::Text:
        // A null text inside a Value becomes an empty text, so it is kept as a value rather than
        // read back as an empty cell.
        setText(row, column, v.toText().isNull() ? QStringLiteral("") : v.toText());
        break;
    }
}

// Adds vector capacities and the null flags at one bit each. Each text buffer is counted once by
// its data pointer, so texts shared through TextInterner or implicit sharing add their buffer only
// the first time. A buffer is estimated at 16 bytes plus its capacity and terminator in QChars.
std::size_t RowStore::memoryUsage() const {
    std::size_t bytes = rowids_.capacity() * sizeof(std::int64_t) + rowList_.memoryUsage();
    QSet<const QChar*> buffers;
    for (const Column& c : columns_) {
        bytes += c.integers.capacity() * sizeof(std::int32_t) + c.days.capacity() * sizeof(double) +
                 c.texts.capacity() * sizeof(QString) + c.nulls.capacity() / 8;
        for (const QString& t : c.texts)
            if (!t.isNull() && !buffers.contains(t.constData())) {
                buffers.insert(t.constData());
                bytes += 16 + std::size_t(t.capacity() + 1) * sizeof(QChar); // header + characters
            }
    }
    return bytes;
}

// Looks the UTF-8 bytes up as a string_view through the transparent hash, so a hit builds no
// std::string. The returned QString shares the buffer held in the table.
QString TextInterner::get(const char* utf8, int bytes) {
    // An empty input gives an empty, non-null text, which the store keeps as a value and not as an
    // empty cell.
    if (bytes == 0)
        return QStringLiteral("");
    // Once sharing is switched off, texts are only decoded.
    if (!enabled_)
        return QString::fromUtf8(utf8, bytes);
    ++lookups_;
    const std::string_view key(utf8, std::size_t(bytes));
    if (auto it = texts_.find(key); it != texts_.end())
        return it->second;
    QString text = QString::fromUtf8(utf8, bytes);
    // Mostly distinct texts (addresses, telephones) gain nothing from sharing.
    if (lookups_ >= 4096 && texts_.size() * 2 > std::size_t(lookups_)) {
        // Example: after 4096 lookups with more than 2048 distinct texts held, sharing stops and
        // the table is freed for good. Lookups count hits too, so a column of a few repeated names
        // stays shared.
        enabled_ = false;
        texts_.clear();
    } else {
        texts_.emplace(std::string(key), text);
    }
    return text;
}

namespace {
QString numberText(std::int32_t v) {
    return QString::number(v);
}
} // namespace

// A null value passes through for every kind. The outer switch chooses by field kind, treating
// every kind not named as text, and each inner switch chooses by the value's type.
Value coerceToKind(const Value& v, FieldKind kind, int size) {
    if (v.isNull())
        return v;
    // The message quotes the value only when it was text; values of other types show as an empty
    // quote.
    const auto failure = [&](const char* what) {
        return ConversionError(
            QStringLiteral("'%1' is not a valid %2")
                .arg(v.type() == Value::Type::Text ? v.toText() : QString(), QLatin1String(what)));
    };
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
    case FieldKind::SmallInt:
        switch (v.type()) {
        case Value::Type::Integer:
            return v;
        case Value::Type::Boolean:
            return Value::integer(v.toBoolean() ? 1 : 0);
        case Value::Type::DateTime: {
            // Days are truncated toward zero, so 45000.75 becomes 45000 and -1.25 becomes -1. A
            // day count beyond the 32-bit range throws.
            const double d = std::trunc(v.toDateTime().days);
            if (d < std::numeric_limits<std::int32_t>::min() ||
                d > std::numeric_limits<std::int32_t>::max())
                throw failure("integer value");
            return Value::integer(std::int32_t(d));
        }
        case Value::Type::Text: {
            bool ok = false;
            // Surrounding blanks are allowed, so " 42 " gives 42; "4.2" or a number out of int
            // range throws.
            const int n = v.toText().trimmed().toInt(&ok);
            if (!ok)
                throw failure("integer value");
            return Value::integer(n);
        }
        default:
            return v;
        }
    case FieldKind::Boolean:
        switch (v.type()) {
        case Value::Type::Boolean:
            return v;
        case Value::Type::Integer:
            // Any nonzero integer is true.
            return Value::boolean(v.toInteger() != 0);
        case Value::Type::Text:
            // Only the whole words True and False, in any letter case, are taken here; typed
            // prefixes are not.
            if (v.toText().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return Value::boolean(true);
            if (v.toText().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return Value::boolean(false);
            throw failure("boolean value");
        default:
            throw failure("boolean value");
        }
    case FieldKind::DateTime:
        switch (v.type()) {
        case Value::Type::DateTime:
            return v;
        case Value::Type::Integer:
            // An integer n becomes day n from the zero date, at midnight.
            return Value::dateTime(DateTime{double(v.toInteger())});
        case Value::Type::Text: {
            DateTime d;
            // The text must be in ISO form.
            if (!DateTime::fromIsoText(v.toText(), d))
                throw failure("date and time");
            return Value::dateTime(d);
        }
        default:
            throw failure("date and time");
        }
    default: {
        QString text;
        switch (v.type()) {
        case Value::Type::Text:
            text = v.toText();
            break;
        case Value::Type::Integer:
            text = numberText(v.toInteger());
            break;
        case Value::Type::Boolean:
            text = v.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case Value::Type::DateTime:
            // Dates become ISO text, with milliseconds only when they are not zero.
            text = v.toDateTime().toIsoText();
            break;
        default:
            break;
        }
        // Cuts to size characters, or to one fewer when the last kept character would be the first
        // half of a surrogate pair. Example: size 5 with a high surrogate at index 4 keeps 4
        // characters.
        if (size > 0 && text.size() > size)
            text.truncate(text.at(size - 1).isHighSurrogate() ? size - 1 : size);
        // An emptied text is stored as an empty text, not as no value: held as it is in the
        // file, it still names its row for a later update.
        if (text.isNull())
            text = QStringLiteral("");
        return Value::text(text);
    }
    }
}

} // namespace kavelon
