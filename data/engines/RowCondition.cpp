/*
 * Builds the WHERE text of an update or delete: the identity's condition first, then one
 * comparison per original, each worded by the engine, all joined with " AND ".
 */
#include "data/engines/RowCondition.h"

#include <QStringList>

namespace kavelon {

QString rowCondition(const QString& identity, const EngineTable& table,
                     const std::vector<ColumnValue>& originals, int first,
                     const ColumnComparison& sameAs) {
    QStringList conditions{identity};
    // With first 2 and three originals, the comparisons take parameters 2, 3 and 4.
    for (std::size_t i = 0; i < originals.size(); ++i)
        conditions << sameAs(table.columns[std::size_t(originals[i].column)], originals[i],
                             first + int(i));
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace kavelon
