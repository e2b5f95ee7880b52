/*
 * Finds the first row whose key columns match given values, by keeping a copy of the rows sorted
 * by their keys. Its constructor computes numeric sort keys for each key field, sorts the held
 * rows stably, and for a single text key also records each distinct text under its rank. find
 * chooses one of three paths: a linear scan in key order when there are several key fields, binary
 * search over ranks or folded texts for a text key, and binary search over the numeric keys
 * otherwise. For searches that ignore case or take a partial key, a buffer of case-folded texts,
 * their folded order and a minimum rank per block are built on first use.
 */
#include "data/query/Locate.h"

#include "data/Errors.h"
#include "data/query/SortOrder.h"
#include "data/query/TextRanks.h"
#include "data/query/TwoThreadSort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <thread>

namespace kavelon {

namespace {

// Null values get this key, so in ascending order they come before any number or date.
constexpr double emptyKey = -std::numeric_limits<double>::infinity();
// Number of entries of byFolded_ summarised by each entry of blockLowest_.
constexpr size_t block = 128;

// The number a non-text key of the given value sorts by (see sortKeys); nothing when the value
// cannot be one.
std::optional<double> numericKey(const Value& v) {
    // A number or date written as text also gives a key: " 42 " gives 42, and an ISO date gives
    // its day count. Any other text gives nothing.
    if (v.isNull())
        return emptyKey;
    if (v.type() != Value::Type::Text)
        return numberOf(v);
    bool ok = false;
    const double n = v.toText().trimmed().toDouble(&ok);
    if (ok)
        return n;
    DateTime d;
    if (DateTime::fromIsoText(v.toText(), d))
        return d.days;
    return std::nullopt;
}

bool textMatches(const QString& given, const QString& key, bool partial, LocateOptions options) {
    const Qt::CaseSensitivity cs =
        options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty partial key falls back to whole comparison, so it matches only an empty key.
    if (partial && !given.isEmpty())
        return key.startsWith(given, cs);
    return key.compare(given, cs) == 0;
}

bool keyMatches(const Value& given, const Value& key, bool partial, LocateOptions options) {
    // A null matches only a null.
    if (given.isNull() || key.isNull())
        return given.isNull() && key.isNull();
    // A text key accepts a given text, or a given integer turned into its decimal text, so 7
    // matches "7". Any other given type never matches a text key.
    if (key.type() == Value::Type::Text) {
        const QString text = given.type() == Value::Type::Text ? given.toText()
                             : given.type() == Value::Type::Integer
                                 ? QString::number(given.toInteger())
                                 : QString();
        return (given.type() == Value::Type::Text || given.type() == Value::Type::Integer) &&
               textMatches(text, key.toText(), partial, options);
    }
    // Both sides become numeric keys, so a given text "12" matches a numeric key 12.
    const std::optional<double> g = numericKey(given), k = numericKey(key);
    return g && k && *g == *k;
}

} // namespace

// names holds field names separated by ';', each trimmed before lookup: "Name; City" gives two
// indices. A single name that is not found throws, and then no list is returned.
std::vector<int> keyFieldsOf(const QString& names, const std::vector<ColumnSchema>& fields) {
    std::vector<int> out;
    for (const QString& part : names.split(u';')) {
        const QString name = part.trimmed();
        const int index = fieldIndexOf(fields, name);
        if (index < 0)
            throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        out.push_back(index);
    }
    return out;
}

namespace {
std::vector<int> everyRow(const RowSource& rows) {
    std::vector<int> all(static_cast<size_t>(rows.rowCount()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}
} // namespace

SearchCopy::SearchCopy(const RowSource& rows, std::vector<int> keyFields)
    : SearchCopy(rows, std::move(keyFields), everyRow(rows)) {}

// keysOf, when set, gives keys that were already computed for every row number. Otherwise the keys
// are computed here for rowsHeld only. Sorting positions instead of rows keeps the key vectors and
// rowsHeld aligned until both are put into the final order.
SearchCopy::SearchCopy(const RowSource& rows, std::vector<int> keyFields, std::vector<int> rowsHeld,
                       const SortOrder::KeysByRow& keysOf)
    : keyFields_(std::move(keyFields)) {
    // Keys by position in rowsHeld; positions sorted, then turned into row numbers.
    std::vector<std::vector<double>> byPosition;
    for (const int field : keyFields_) {
        if (!keysOf) {
            byPosition.push_back(sortKeys(rows, field, rowsHeld));
            continue;
        }
        const std::vector<double>& byRow = keysOf(field);
        std::vector<double> keys(rowsHeld.size());
        for (size_t i = 0; i < rowsHeld.size(); ++i)
            keys[i] = byRow[size_t(rowsHeld[i])];
        byPosition.push_back(std::move(keys));
    }
    std::vector<int> positions(rowsHeld.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::vector<KeyColumn> columns;
    for (const std::vector<double>& k : byPosition)
        columns.push_back({&k, false});
    // The sort is stable, so rows with equal keys keep their order in rowsHeld, and
    // firstRowWithKey returns the earliest of them.
    stableSortByKeys(positions, columns);
    order_.reserve(positions.size());
    for (const int p : positions)
        order_.push_back(rowsHeld[size_t(p)]);
    for (const std::vector<double>& k : byPosition) {
        std::vector<double> inOrder(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            inOrder[i] = k[size_t(positions[i])];
        keys_.push_back(std::move(inOrder));
    }
    if (keyFields_.size() != 1)
        return;
    // One text key: remember each distinct text under its rank. Ranks may leave gaps (keys kept
    // by a cursor also rank rows it no longer holds); only ranks of rows held are searched.
    std::vector<char> held;
    for (size_t p = 0; p < rowsHeld.size(); ++p) {
        const QString* t = rows.textAt(rowsHeld[p], keyFields_.front());
        if (!t)
            continue;
        // For a text key the sort key is the text's rank, so it is used as an index into
        // distinct_.
        const size_t rank = size_t(byPosition.front()[p]);
        if (rank >= distinct_.size()) {
            distinct_.resize(rank + 1);
            held.resize(rank + 1, 0);
        }
        // Only the first text seen under a rank is stored; held marks which ranks belong to rows
        // held.
        if (!held[rank])
            distinct_[rank] = *t;
        held[rank] = 1;
        // This stays false when no held row has text, and then find searches by number.
        textKey_ = true;
    }
    for (size_t rank = 0; rank < distinct_.size(); ++rank)
        if (held[rank])
            heldRanks_.push_back(int(rank));
}

namespace {

// The case-folded form of each character below U+0530 (Latin, Greek, Cyrillic) that folds to one
// character, as QString::toCaseFolded gives it; 0 for those that fold to several.
class SimpleFolding {
public:
    // Characters that fold to several characters store 0 and count as not in the table.
    SimpleFolding() {
        for (char16_t c = 0; c < folded_.size(); ++c) {
            const QString f = QString(QChar(c)).toCaseFolded();
            folded_[c] = f.size() == 1 ? f.at(0).unicode() : 0;
        }
    }
    // Appends the folded text; false (nothing appended) when a character is not in the table.
    bool append(const QString& text, QString& out) const {
        const qsizetype from = out.size();
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char16_t f = u < folded_.size() ? folded_[u] : 0;
            if (f == 0) {
                // Any text written before the failing character is removed, so out is as it was
                // before the call.
                out.truncate(from);
                return false;
            }
            out.append(QChar(f));
        }
        return true;
    }
    // Writes the folded text, as long as the text, to out; false when a character is not in the
    // table.
    bool fold(QStringView text, char16_t* out) const {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char16_t f = u < folded_.size() ? folded_[u] : 0;
            if (f == 0)
                return false;
            *out++ = f;
        }
        return true;
    }

private:
    std::array<char16_t, 0x530> folded_{};
};

const SimpleFolding& simpleFolding() {
    static const SimpleFolding folding;
    return folding;
}

} // namespace

// Uses the table when every character is in it; otherwise the whole text goes through Qt's
// folding, which may change its length.
void appendCaseFolded(const QString& text, QString& out) {
    if (!simpleFolding().append(text, out))
        out.append(text.toCaseFolded());
}

// Folds the held texts into foldedChars_ through the table alone, where every text's folded form
// is as long as the text: many texts on two threads, each writing its own part of the buffer.
// False when a text has a character outside the table.
bool SearchCopy::foldSimply(std::vector<qsizetype>& start, qsizetype total) const {
    // start[i] is where the i-th held text begins in the buffer, and start[n] is the end. Table
    // folding keeps lengths unchanged, so these offsets are fixed before any text is folded.
    const size_t n = heldRanks_.size();
    qsizetype at = 0;
    for (size_t i = 0; i < n; ++i) {
        start[i] = at;
        at += distinct_[size_t(heldRanks_[i])].size();
    }
    start[n] = at;
    foldedChars_.resize(total);
    char16_t* out = reinterpret_cast<char16_t*>(foldedChars_.data());
    const SimpleFolding& folding = simpleFolding();
    const auto foldPart = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (!folding.fold(distinct_[size_t(heldRanks_[i])], out + start[i]))
                return false;
        return true;
    };
    constexpr size_t worthIt = 20000;
    // The second thread is started only for 20 000 texts or more on a machine with at least two
    // hardware threads. Each half writes only its own part of the buffer.
    if (n < worthIt || std::thread::hardware_concurrency() < 2)
        return foldPart(0, n);
    bool secondFolded = false;
    std::thread second([&] { secondFolded = foldPart(n / 2, n); });
    const bool firstFolded = foldPart(0, n / 2);
    second.join();
    return firstFolded && secondFolded;
}

// The texts by their case-folded form, made at the first search that ignores case or takes a
// partial key: an exact search needs only the ranks. The folded texts stand end to end in one
// buffer rather than one allocation each.
void SearchCopy::foldTexts() const {
    // The work is done once per SearchCopy, and not at all when no held row has text.
    if (!byFolded_.empty() || heldRanks_.empty())
        return;
    struct Entry {
        // The first eight characters, ordered as the texts are.
        std::uint64_t lead;
        std::uint64_t next;
        int rank;
    };
    std::vector<qsizetype> start(heldRanks_.size() + 1);
    qsizetype total = 0;
    for (const int rank : heldRanks_)
        total += distinct_[size_t(rank)].size();
    // When a character is outside the table, the buffer is rebuilt text by text, and the offsets
    // are recorded as the texts are appended.
    if (!foldSimply(start, total)) {
        foldedChars_.clear();
        foldedChars_.reserve(total);
        for (size_t i = 0; i < heldRanks_.size(); ++i) {
            start[i] = foldedChars_.size();
            appendCaseFolded(distinct_[size_t(heldRanks_[i])], foldedChars_);
        }
        start[heldRanks_.size()] = foldedChars_.size();
    }
    // folded_ is indexed by rank and views into foldedChars_. Ranks that are not held keep an
    // empty view.
    folded_.assign(distinct_.size(), QStringView());
    std::vector<Entry> entries(heldRanks_.size());
    for (size_t i = 0; i < heldRanks_.size(); ++i) {
        const int rank = heldRanks_[i];
        const QStringView f = QStringView(foldedChars_).mid(start[i], start[i + 1] - start[i]);
        folded_[size_t(rank)] = f;
        // Packs the first eight folded units, 16 bits each and four per word. Texts shorter than
        // eight units are padded with 0, so "ab" sorts before "abc".
        std::uint64_t lead[2] = {0, 0};
        for (qsizetype c = 0; c < 8; ++c)
            lead[c / 4] = (lead[c / 4] << 16) | (c < f.size() ? f.at(c).unicode() : 0);
        entries[i] = {lead[0], lead[1], rank};
    }
    sortOnTwoThreads(entries, [&](bool) {
        return [this](const Entry& a, const Entry& b) {
            if (a.lead != b.lead)
                return a.lead < b.lead;
            if (a.next != b.next)
                return a.next < b.next;
            const QStringView x = folded_[size_t(a.rank)], y = folded_[size_t(b.rank)];
            const int c = x.compare(y);
            // Whole folded texts decide only when the first eight units are equal. Equal folded
            // texts are ordered by rank, which makes the order fully determined.
            return c != 0 ? c < 0 : a.rank < b.rank;
        };
    });
    byFolded_.reserve(entries.size());
    for (const Entry& e : entries)
        byFolded_.push_back(e.rank);
    // Holds the lowest rank within each block of 128 entries of byFolded_, so that lowestRank can
    // skip whole blocks.
    for (size_t i = 0; i < byFolded_.size(); i += block)
        blockLowest_.push_back(*std::min_element(
            byFolded_.begin() + qsizetype(i),
            byFolded_.begin() + qsizetype(std::min(i + block, byFolded_.size()))));
}

// Returns the lowest rank in byFolded_[from, to), or -1 when the range is empty. Example: for from
// = 5 and to = 300, entries 5 to 127 are read one by one, block 1 (128 to 255) comes from
// blockLowest_, and entries 256 to 299 are read one by one. foldTexts must have run before.
int SearchCopy::lowestRank(size_t from, size_t to) const {
    int lowest = std::numeric_limits<int>::max();
    for (; from < to && from % block; ++from)
        lowest = std::min(lowest, byFolded_[from]);
    for (; from + block <= to; from += block)
        lowest = std::min(lowest, blockLowest_[from / block]);
    for (; from < to; ++from)
        lowest = std::min(lowest, byFolded_[from]);
    return lowest == std::numeric_limits<int>::max() ? -1 : lowest;
}

// Keys are ascending in order_, so the first equal key found by lower_bound belongs to the
// earliest row with that key. It returns -1 when no key equals key.
int SearchCopy::firstRowWithKey(double key) const {
    const std::vector<double>& k = keys_.front();
    const auto it = std::lower_bound(k.begin(), k.end(), key);
    return it != k.end() && *it == key ? order_[size_t(it - k.begin())] : -1;
}

int SearchCopy::find(const RowSource& rows, const std::vector<Value>& values,
                     LocateOptions options) const {
    // The number of values must equal the number of key fields; otherwise nothing is found.
    if (values.size() != keyFields_.size() || order_.empty())
        return -1;
    if (keyFields_.size() > 1)
        return scan(rows, values, options);
    const Value& value = values.front();
    // A null value searches by number even for a text key, that is, for the key emptyKey.
    if (textKey_ && value.type() != Value::Type::Null)
        return findByText(value, options);
    return findByNumber(value);
}

int SearchCopy::findByText(const Value& value, LocateOptions options) const {
    QString given;
    if (value.type() == Value::Type::Text)
        given = value.toText();
    else if (value.type() == Value::Type::Integer)
        given = QString::number(value.toInteger());
    else
        return -1;
    const bool caseInsensitive = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey) && !given.isEmpty();
    // An exact, case-sensitive search needs no folding: heldRanks_ is ascending in collation
    // order, so a binary search finds the place of the text and then checks for equality.
    if (!caseInsensitive && !partial) {
        // The ranks follow the collation: the given text has its place among them.
        const auto at = std::lower_bound(heldRanks_.begin(), heldRanks_.end(), given,
                                         [&](int rank, const QString& t) {
                                             return compareTexts(distinct_[size_t(rank)], t) < 0;
                                         });
        return at != heldRanks_.end() && distinct_[size_t(*at)] == given ? firstRowWithKey(*at)
                                                                         : -1;
    }
    foldTexts();
    // Every text that matches lies in one stretch of the folded order.
    QString folded;
    appendCaseFolded(given, folded);
    // Sorted by folded form, every text whose folded form equals, or starts with, the folded given
    // text lies in one run starting at lower_bound; partition_point finds where that run ends.
    const auto begin = std::lower_bound(
        byFolded_.begin(), byFolded_.end(), folded,
        [&](int rank, const QString& f) { return folded_[size_t(rank)].compare(f) < 0; });
    const auto end = std::partition_point(begin, byFolded_.end(), [&](int rank) {
        const QStringView candidate = folded_[size_t(rank)];
        return partial ? candidate.startsWith(folded) : candidate == folded;
    });
    int best = -1;
    // The lowest rank in the run is the match that sorts first by collation, so its first row is
    // the first match in key order.
    if (caseInsensitive) {
        best = lowestRank(size_t(begin - byFolded_.begin()), size_t(end - byFolded_.begin()));
    } else {
        // A case-sensitive partial search checks each folded candidate against the original texts
        // and keeps the lowest matching rank.
        for (auto it = begin; it != end; ++it) {
            const QString& text = distinct_[size_t(*it)];
            if ((partial ? text.startsWith(given) : text == given) && (best < 0 || *it < best))
                best = *it;
        }
    }
    return best < 0 ? -1 : firstRowWithKey(best);
}

int SearchCopy::findByNumber(const Value& value) const {
    const std::optional<double> key = numericKey(value);
    return key ? firstRowWithKey(*key) : -1;
}

// Rows are tried in key order, so the first row that matches is returned. Only the last key field
// may match partially.
int SearchCopy::scan(const RowSource& rows, const std::vector<Value>& values,
                     LocateOptions options) const {
    const bool partial = options.testFlag(loPartialKey);
    for (const int row : order_) {
        bool all = true;
        for (size_t k = 0; k < keyFields_.size() && all; ++k)
            all = keyMatches(values[k], rows.value(row, keyFields_[k]),
                             partial && k + 1 == keyFields_.size(), options);
        if (all)
            return row;
    }
    return -1;
}

} // namespace kavelon
