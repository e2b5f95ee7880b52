/*
 * Shared work of every engine: a lock wait kept for the whole process, the cleanup of engine
 * messages, refusals of dates the database cannot hold and of rows changed meanwhile, the quoted
 * column list of a SELECT, and whether two table descriptions match.
 */
#include "data/engines/Engine.h"
#include "data/Schema.h"

#include <QStringList>
#include <algorithm>

namespace kavelon {

namespace {
const QString changedMeanwhile = QStringLiteral(
    "The row cannot be written: it was changed or deleted by another user since it was read. "
    "Cancel the change and read the rows again");

// Years one to 9999: what the stored text "YYYY-MM-DD" holds and reads back.
const QString unstorableDate = QStringLiteral(
    "The date cannot be stored: the database holds dates of the years 1 to 9999 only");
int lockWaitMs = 5000;
} // namespace

void Engine::setLockWait(int milliseconds) {
    lockWaitMs = milliseconds;
}

int Engine::lockWait() {
    return lockWaitMs;
}

// The kinds follow the columns' order, the same order the engines use for the columns of a row.
std::vector<FieldKind> EngineTable::kinds() const {
    std::vector<FieldKind> k;
    k.reserve(columns.size());
    for (const EngineColumn& c : columns)
        k.push_back(c.kind);
    return k;
}

// Only trailing characters go: the loop walks back from the end while it sees a space, tab, line
// break or period. So "disk full.\r\n" becomes "disk full", and text made only of these becomes
// empty.
QString engineMessage(QString text) {
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QLatin1Char('.') || c == QLatin1Char('\t'))
            --end;
        else
            break;
    }
    text.truncate(end);
    return text;
}

// Only describe()'s outcome decides. Any exception other than these three passes on to the caller.
bool Engine::tableReadable(const QString& tableName) {
    try {
        describe(tableName);
        return true;
    } catch (const DatabaseBusyError&) {
        return true;
    } catch (const DatabaseUnreachableError&) {
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

// Only DateTime values are checked; any other type passes.
void Engine::checkStorable(const Value& value) {
    if (value.type() == Value::Type::DateTime && !value.toDateTime().isStorable())
        throw DatabaseError(engineMessage(unstorableDate));
}

void Engine::checkStorable(const std::vector<ColumnValue>& values) {
    for (const ColumnValue& v : values)
        checkStorable(v.value);
}

void Engine::refuseChangedMeanwhile() {
    throw DatabaseError(engineMessage(changedMeanwhile));
}

QString Engine::columnList(const EngineTable& table) {
    QStringList names;
    for (const EngineColumn& c : table.columns)
        names << schema::quotedIdentifier(c.name);
    return names.join(QLatin1Char(','));
}

// The four-iterator std::equal gives false when the lengths differ. Order counts, while size,
// updatable and counter are ignored.
bool Engine::sameColumns(const std::vector<EngineColumn>& a, const std::vector<EngineColumn>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const EngineColumn& x, const EngineColumn& y) {
                          return x.name == y.name && x.kind == y.kind;
                      });
}

} // namespace kavelon
