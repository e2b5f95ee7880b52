/*
 * Evaluates a parsed filter row by row over a RowSource as a tree of nodes, each answering True,
 * False or Unknown for one row. And, Or and Not combine their children's answers, and the leaf
 * conditions read the row's text or value for their column. A leaf answers Unknown when the row
 * has no value in its column, and that Unknown passes through Not unchanged. Text comparisons use
 * one case-insensitive collator and one case-folding table, each built on first use and then
 * shared by every node.
 */
#pragma once
// The nodes of a parsed filter (data/Filter.cpp builds them): conditions evaluated row by row
// over a RowSource, three-valued so that NOT over a row without a value still lets it fail.

#include "data/rows/RowSource.h"
#include "data/values/SystemLocale.h"

#include <QCollator>
#include <memory>
#include <optional>
#include <vector>

namespace kavelon {

namespace filter {

// Three-valued, so that NOT over a row without a value still lets it fail.
enum class Truth : signed char { False, True, Unknown };

// Each node answers for one row of rows at a time; row is a row number of that source.
struct Node {
    virtual ~Node() = default;
    virtual Truth eval(const RowSource& rows, int row) const = 0;
};

using NodePtr = std::unique_ptr<Node>;

inline Truth truth(bool b) {
    return b ? Truth::True : Truth::False;
}

// False wins over everything, so a False left side skips the right side. The result is True only
// when both sides are True: True AND Unknown gives Unknown.
struct AndNode final : Node {
    NodePtr left, right;
    Truth eval(const RowSource& rows, int row) const override {
        const Truth l = left->eval(rows, row);
        if (l == Truth::False)
            return Truth::False;
        const Truth r = right->eval(rows, row);
        if (r == Truth::False)
            return Truth::False;
        return l == Truth::True && r == Truth::True ? Truth::True : Truth::Unknown;
    }
};

// True wins over everything, so a True left side skips the right side. The result is False only
// when both sides are False: False OR Unknown gives Unknown.
struct OrNode final : Node {
    NodePtr left, right;
    Truth eval(const RowSource& rows, int row) const override {
        const Truth l = left->eval(rows, row);
        if (l == Truth::True)
            return Truth::True;
        const Truth r = right->eval(rows, row);
        if (r == Truth::True)
            return Truth::True;
        return l == Truth::False && r == Truth::False ? Truth::False : Truth::Unknown;
    }
};

struct NotNode final : Node {
    NodePtr operand;
    // Unknown stays Unknown, so NOT over a row without a value still fails instead of passing.
    Truth eval(const RowSource& rows, int row) const override {
        const Truth t = operand->eval(rows, row);
        return t == Truth::Unknown ? t : truth(t == Truth::False);
    }
};

struct IsNullNode final : Node {
    int field = 0;
    bool textColumn = false;
    bool negated = false;
    // A text column is null when the row holds no text; other columns use the value's own null
    // test. negated turns IS NULL into IS NOT NULL. The answer is never Unknown, so this is the
    // only leaf that can select an empty row.
    Truth eval(const RowSource& rows, int row) const override {
        const bool null =
            textColumn ? rows.textAt(row, field) == nullptr : rows.value(row, field).isNull();
        return truth(null != negated);
    }
};

// Case folding of every UTF-16 unit, looked up instead of computed: the journal's search runs
// Like over 100 000 customers at every typed character. Surrogates fold to themselves here; a
// supplementary letter folds to a supplementary letter, so it never matches a BMP character.
inline const char16_t* foldTable() {
    // One entry for each of the 65 536 UTF-16 units, built the first time any Like with Contains
    // prepares or runs.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = QChar::isSurrogate(c) ? char16_t(c) : char16_t(QChar::toCaseFolded(c));
        return t;
    }();
    return table.data();
}

struct LikeNode final : Node {
    // Chooses how needle must sit in the row's text: all of it, at its start, at its end, or
    // anywhere.
    enum class Mode { Equals, StartsWith, EndsWith, Contains };
    int field = 0;
    Mode mode = Mode::Equals;
    QString needle;
    QString foldedNeedle; // for Contains; empty with surrogates in the needle (Qt then folds)
    // A row without text answers Unknown, so neither Like nor NOT Like selects it. Only Contains
    // uses the folding table; the other modes leave case handling to Qt.
    Truth eval(const RowSource& rows, int row) const override {
        const QString* text = rows.textAt(row, field);
        if (!text)
            return Truth::Unknown;
        const QStringView t(*text);
        switch (mode) {
        case Mode::Contains:
            return truth(foldedNeedle.isEmpty() ? t.contains(needle, Qt::CaseInsensitive)
                                                : containsFolded(t));
        case Mode::StartsWith:
            return truth(t.startsWith(needle, Qt::CaseInsensitive));
        case Mode::EndsWith:
            return truth(t.endsWith(needle, Qt::CaseInsensitive));
        case Mode::Equals:
            return truth(t.compare(needle, Qt::CaseInsensitive) == 0);
        }
        return Truth::Unknown;
    }

    // Must run after mode and needle are set. It leaves foldedNeedle empty, so that Qt does the
    // search, for an empty needle or a needle with a surrogate.
    void prepare() {
        if (mode != Mode::Contains || needle.isEmpty())
            return;
        for (const QChar c : needle)
            if (c.isSurrogate())
                return;
        const char16_t* fold = foldTable();
        foldedNeedle = needle;
        for (QChar& c : foldedNeedle)
            c = QChar(fold[c.unicode()]);
    }

    // Slides the folded needle along the text and folds each text unit through the table. Example:
    // needle "ab" (m = 2) in "xAb" gives last = 1; at i = 1 'A' folds to 'a', then 'b' matches, so
    // j reaches 2 and the result is true. A text shorter than the needle makes last negative, and
    // then the loop never runs.
    bool containsFolded(QStringView text) const {
        const char16_t* fold = foldTable();
        const char16_t* s = text.utf16();
        const char16_t* n = reinterpret_cast<const char16_t*>(foldedNeedle.utf16());
        const qsizetype m = foldedNeedle.size();
        for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
            if (fold[s[i]] != n[0])
                continue;
            qsizetype j = 1;
            while (j < m && fold[s[i + j]] == n[j])
                ++j;
            if (j == m)
                return true;
        }
        return false;
    }
};

enum class Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

// order is the sign of a three-way comparison of the row's value against the literal. Example:
// Less with order -1 holds, and Less with order 0 does not.
inline bool holds(Op op, int order) {
    switch (op) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Less:
        return order < 0;
    case Op::Greater:
        return order > 0;
    case Op::LessOrEqual:
        return order <= 0;
    case Op::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}

inline const QCollator& caseInsensitiveCollator() {
    // A copy of the system collator with case ignored, made once and shared by every text
    // comparison.
    static const QCollator collator = [] {
        QCollator c = systemCollator();
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

struct TextCompareNode final : Node {
    int field = 0;
    Op op = Op::Equal;
    QString literal;
    Truth eval(const RowSource& rows, int row) const override {
        const QString* text = rows.textAt(row, field);
        if (!text)
            return Truth::Unknown;
        return truth(holds(op, caseInsensitiveCollator().compare(*text, literal)));
    }
};

struct NumberCompareNode final : Node {
    int field = 0;
    Op op = Op::Equal;
    double literal = 0;
    // A value that gives no number answers Unknown. Otherwise the two doubles are turned into -1,
    // 0 or 1 for holds.
    Truth eval(const RowSource& rows, int row) const override {
        const std::optional<double> n = numberOf(rows.value(row, field));
        if (!n)
            return Truth::Unknown;
        return truth(holds(op, *n < literal ? -1 : (*n > literal ? 1 : 0)));
    }
};

} // namespace filter

} // namespace kavelon
