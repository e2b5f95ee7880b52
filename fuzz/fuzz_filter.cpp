// Filter and sort texts: anything may be refused with DatabaseError; nothing else may happen.
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/query/Filter.h"
#include "data/query/SortOrder.h"
#include "data/rows/RowStore.h"

#include <cstdint>

using namespace kavelon;

// The journal's columns are the one field list both parsers read the text against.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<ColumnSchema>& fields = schema::journal().columns;
    try {
        // The parsed filter is thrown away at once: only whether parsing returns or throws is
        // exercised.
        const RowFilter filter = RowFilter::parse(text, fields);
        (void)filter;
    } catch (const DatabaseError&) {
    }
    // The sort parser gets the same text in its own try, so a text the filter parser refused still
    // reaches it.
    try {
        const SortOrder sort = SortOrder::parse(text, fields);
        (void)sort;
    } catch (const DatabaseError&) {
    }
    return 0;
}
