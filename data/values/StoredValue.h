#pragma once
// A value exactly as the database holds it, kept beside a cell whose value the cursor cannot hold
// exactly (a number beyond 32 bits, 5.5 in a whole-number column, -1 or 'true' for yes, a date
// written in another form, a column of floating-point numbers): an update or delete names its
// row by what is stored, so that a row another program wrote stays changeable, while a change
// someone made meanwhile is still found.

#include <QByteArray>
#include <cstdint>

namespace kavelon {

struct StoredValue {
    enum class Type { Integer, Real, Text, Blob };
    Type type = Type::Text;
    std::int64_t integer = 0;
    double real = 0;
    QByteArray bytes; // a text in UTF-8, or a blob

    friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

} // namespace kavelon
