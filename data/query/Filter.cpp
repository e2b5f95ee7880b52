/*
 * Turns a filter text into a tree of condition nodes for a table's columns, and RowFilter keeps
 * that tree to test rows. The Parser reads one token ahead and descends in this order: Or, then
 * And, then Not or a parenthesised group, then a single condition. A condition is a column name,
 * either a bare word or in brackets, followed by Is [Not] Null, [Not] Like 'pattern', or an
 * operator and a value. Values are converted to the column's form while parsing, so evaluation
 * needs no further conversion. Every error throws DatabaseError through refuse(). A row passes
 * only when the tree yields Truth::True, and a blank text passes every row.
 */
#include "data/query/Filter.h"

#include "data/Errors.h"
#include "data/query/FilterNodes.h"
#include "data/values/SystemLocale.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace kavelon {

namespace {

using namespace filter;

[[noreturn]] void refuse(const QString& detail) {
    throw DatabaseError(QStringLiteral("Invalid filter: ") + detail);
}

// ISO text is tried first, then M/d/yyyy, then the system's short date format, each without a
// time, then with H:mm:ss, then with H:mm. The first valid reading wins, so "5/1/2024" is read as
// M/d/yyyy even under a locale whose short format puts the day first.
std::optional<DateTime> readDate(const QString& text) {
    DateTime iso;
    if (DateTime::fromIsoText(text, iso))
        return iso;
    const QString shortDate = systemLocale().dateFormat(QLocale::ShortFormat);
    for (const QString& dateFormat : {QStringLiteral("M/d/yyyy"), shortDate}) {
        for (const QString& timeFormat :
             {QString(), QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")}) {
            const QDateTime dt = QDateTime::fromString(text, dateFormat + timeFormat);
            if (dt.isValid())
                return DateTime::fromQDateTime(dt);
        }
    }
    return std::nullopt;
}

bool isTextKind(FieldKind k) {
    return k == FieldKind::WideString || k == FieldKind::Memo;
}

// The parser descends once per parenthesis and Not, and the tree it builds is evaluated and
// freed recursively too: bounds keep a hostile text from running any of them out of stack.
constexpr int maxNesting = 100;
// Counts the conditions in the whole text, not the conditions at one depth.
constexpr int maxConditions = 1000;

// token_ always holds the next unconsumed token. Each parse method starts on the first token of
// what it reads and returns with token_ on the first token after it.
class Parser {
public:
    Parser(const QString& text, const std::vector<ColumnSchema>& fields)
        : text_(text), fields_(fields) {}

    NodePtr parseAll() {
        next();
        NodePtr root = parseOr();
        // Anything left after the top-level Or is refused. For example, "a = 1)" stops at ')'.
        if (token_.type != Token::End)
            refuse(QStringLiteral("unexpected %1").arg(describe(token_)));
        return root;
    }

private:
    struct Token {
        enum Type { End, Word, Column, Text, Date, Op, Open, Close } type = End;
        QString text;
    };

    // Reads the next token into token_.
    void next() {
        // At the end of the text token_ stays End, which is how the parse methods detect it.
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        token_ = Token();
        if (pos_ >= text_.size())
            return;
        const QChar c = text_[pos_];
        if (c == u'(' || c == u')') {
            token_ = {c == u'(' ? Token::Open : Token::Close, QString(c)};
            ++pos_;
        } else if (c == u'[') {
            // A bracketed name is taken exactly as written and has no escape, so it may contain
            // spaces or operators but never a ']'.
            const qsizetype end = text_.indexOf(u']', pos_ + 1);
            if (end < 0)
                refuse(QStringLiteral("missing closing bracket ']'"));
            token_ = {Token::Column, text_.mid(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
        } else if (c == u'\'' || c == u'"') {
            // Either quote character opens a text, and only the same character closes it.
            token_ = {Token::Text, readQuoted(c)};
        } else if (c == u'#') {
            // The text between two '#' marks, which numberFor() later reads as a date.
            const qsizetype end = text_.indexOf(u'#', pos_ + 1);
            if (end < 0)
                refuse(QStringLiteral("missing closing '#' of a date"));
            token_ = {Token::Date, text_.mid(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
        } else if (isOperatorChar(c)) {
            const qsizetype start = pos_++;
            // One or two operator characters form one token, but the second character may not be
            // '!'. So "<>", "<=" and "!=" each become one token. A pair such as "==" also becomes
            // one token, and operatorOf() then refuses it.
            if (pos_ < text_.size() && isOperatorChar(text_[pos_]) && text_[pos_] != u'!')
                ++pos_;
            token_ = {Token::Op, text_.mid(start, pos_ - start)};
        } else {
            const qsizetype start = pos_;
            // A word runs until a space or a delimiter. So "a>=5" splits into "a", ">=" and "5",
            // while "-1.5" stays one word.
            while (pos_ < text_.size() && !text_[pos_].isSpace() && !isDelimiter(text_[pos_]))
                ++pos_;
            // Reached for a delimiter that no branch above handles, which is ']' or ','.
            if (pos_ == start)
                refuse(QStringLiteral("unexpected character '%1'").arg(c));
            token_ = {Token::Word, text_.mid(start, pos_ - start)};
        }
    }

    static bool isOperatorChar(QChar c) { return c == u'<' || c == u'>' || c == u'=' || c == u'!'; }
    static bool isDelimiter(QChar c) {
        return isOperatorChar(c) || c == u'(' || c == u')' || c == u'[' || c == u']' ||
               c == u'\'' || c == u'"' || c == u'#' || c == u',';
    }

    // Reads from just after the opening quote. A doubled quote stands for one, so 'it''s' gives
    // it's, and pos_ ends just past the closing quote.
    QString readQuoted(QChar quote) {
        QString out;
        for (qsizetype i = pos_ + 1; i < text_.size(); ++i) {
            if (text_[i] != quote) {
                out += text_[i];
            } else if (i + 1 < text_.size() && text_[i + 1] == quote) {
                out += quote;
                ++i;
            } else {
                pos_ = i + 1;
                return out;
            }
        }
        refuse(QStringLiteral("missing closing quote"));
    }

    // Only a bare word can be a keyword, so a quoted 'and' is a Text token and never an And.
    bool isWord(const char* keyword) const {
        return token_.type == Token::Word &&
               token_.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }

    static QString describe(const Token& t) {
        switch (t.type) {
        case Token::End:
            return QStringLiteral("end of the text");
        case Token::Text:
            return QStringLiteral("text '%1'").arg(t.text);
        case Token::Date:
            return QStringLiteral("date #%1#").arg(t.text);
        case Token::Column:
            return QStringLiteral("[%1]").arg(t.text);
        default:
            return QStringLiteral("'%1'").arg(t.text);
        }
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        // Or is left-associative and calls parseAnd, so And binds tighter: "a=1 or b=2 and c=3"
        // parses as Or(a=1, And(b=2, c=3)).
        while (isWord("or")) {
            next();
            auto node = std::make_unique<OrNode>();
            node->left = std::move(left);
            node->right = parseAnd();
            left = std::move(node);
        }
        return left;
    }

    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (isWord("and")) {
            next();
            auto node = std::make_unique<AndNode>();
            node->left = std::move(left);
            node->right = parseNot();
            left = std::move(node);
        }
        return left;
    }

    static NodePtr negate(NodePtr operand) {
        auto node = std::make_unique<NotNode>();
        node->operand = std::move(operand);
        return node;
    }

    struct Deeper {
        // Counts only the nesting open at the moment. The destructor also lowers the count when an
        // exception unwinds out of an inner level.
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > maxNesting)
                refuse(
                    QStringLiteral("parentheses and Not nested more than %1 deep").arg(maxNesting));
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };

    NodePtr parseNot() {
        // Not applies to the Not, group or condition that follows, so "not not a=1" nests twice
        // and counts twice toward maxNesting.
        if (isWord("not")) {
            const Deeper deeper(depth_);
            next();
            return negate(parseNot());
        }
        if (token_.type == Token::Open) {
            const Deeper deeper(depth_);
            next();
            NodePtr inner = parseOr();
            if (token_.type != Token::Close)
                refuse(QStringLiteral("')' expected instead of %1").arg(describe(token_)));
            next();
            return inner;
        }
        return parseCondition();
    }

    // These words can never be bare column names. A column with such a name has to be written in
    // brackets.
    static bool isKeyword(const QString& word) {
        for (const char* k : {"and", "or", "not", "like", "is", "null", "true", "false"})
            if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    NodePtr parseCondition() {
        if (++conditions_ > maxConditions)
            refuse(QStringLiteral("more than %1 conditions").arg(maxConditions));
        // A column is a bracketed name or a bare word that is not a keyword. Anything else,
        // including a quoted text, is refused.
        if (token_.type != Token::Column && (token_.type != Token::Word || isKeyword(token_.text)))
            refuse(QStringLiteral("a column name expected instead of %1").arg(describe(token_)));
        const QString name = token_.text;
        const int field = fieldIndexOf(fields_, name);
        if (field < 0)
            refuse(QStringLiteral("unknown column '%1'").arg(name));
        next();

        if (isWord("is")) {
            next();
            auto node = std::make_unique<IsNullNode>();
            node->field = field;
            node->textColumn = isTextKind(fields_[size_t(field)].kind);
            if (isWord("not")) {
                node->negated = true;
                next();
            }
            if (!isWord("null"))
                refuse(
                    QStringLiteral("Null expected after Is instead of %1").arg(describe(token_)));
            next();
            return node;
        }
        bool negated = false;
        // After a column, Not may only introduce Like, so "a not = 1" is refused.
        if (isWord("not")) {
            negated = true;
            next();
            if (!isWord("like"))
                refuse(
                    QStringLiteral("Like expected after Not instead of %1").arg(describe(token_)));
        }
        if (isWord("like")) {
            next();
            // Not Like is built as a Not node around the Like node.
            NodePtr like = parseLike(field);
            return negated ? negate(std::move(like)) : std::move(like);
        }
        if (token_.type != Token::Op)
            refuse(QStringLiteral("an operator expected after column '%1' instead of %2")
                       .arg(name, describe(token_)));
        const Op op = operatorOf(token_.text);
        next();
        return parseComparison(field, op);
    }

    NodePtr parseLike(int field) {
        const ColumnSchema& column = fields_[size_t(field)];
        if (token_.type != Token::Text)
            refuse(QStringLiteral("a quoted pattern expected after Like instead of %1")
                       .arg(describe(token_)));
        // Like is refused for any column that is not WideString or Memo.
        if (!isTextKind(column.kind))
            refuse(QStringLiteral("Like needs a text column, '%1' is not one").arg(column.name));
        auto node = std::make_unique<LikeNode>();
        node->field = field;
        QString pattern = token_.text;
        next();
        const auto isWildcard = [](QChar c) { return c == u'*' || c == u'%'; };
        // At most one wildcard is dropped from each end, and the pair decides the mode. '*son'
        // gives EndsWith "son" and '%ab%' gives Contains "ab". A wildcard in the middle stays in
        // the needle. A lone '*' gives EndsWith with an empty needle.
        const bool leading = !pattern.isEmpty() && isWildcard(pattern.front());
        if (leading)
            pattern.remove(0, 1);
        const bool trailing = !pattern.isEmpty() && isWildcard(pattern.back());
        if (trailing)
            pattern.chop(1);
        using Mode = LikeNode::Mode;
        node->mode = leading ? (trailing ? Mode::Contains : Mode::EndsWith)
                             : (trailing ? Mode::StartsWith : Mode::Equals);
        node->needle = pattern;
        node->prepare();
        return node;
    }

    Op operatorOf(const QString& op) const {
        if (op == u"=")
            return Op::Equal;
        if (op == u"<>" || op == u"!=")
            return Op::NotEqual;
        if (op == u"<")
            return Op::Less;
        if (op == u">")
            return Op::Greater;
        if (op == u"<=")
            return Op::LessOrEqual;
        if (op == u">=")
            return Op::GreaterOrEqual;
        refuse(QStringLiteral("unknown operator '%1'").arg(op));
    }

    NodePtr parseComparison(int field, Op op) {
        const ColumnSchema& column = fields_[size_t(field)];
        // Copied because next() overwrites token_ before the value is used.
        const Token value = token_;
        // Refuses anything that cannot be a value. Keywords are refused too, except null, true and
        // false, which numberFor() or the Null branch below handle.
        if (value.type == Token::End || value.type == Token::Op || value.type == Token::Close ||
            value.type == Token::Column ||
            (value.type == Token::Word && isKeyword(value.text) && !isWord("null") &&
             !isWord("true") && !isWord("false")))
            refuse(QStringLiteral("a value expected after the operator instead of %1")
                       .arg(describe(value)));
        next();
        // Written as a comparison, null becomes an Is Null test: "a = null" gives Is Null and "a
        // <> null" gives Is Not Null. Any other operator with null is refused.
        if (value.type == Token::Word && value.text.compare(u"null", Qt::CaseInsensitive) == 0) {
            if (op != Op::Equal && op != Op::NotEqual)
                refuse(QStringLiteral("Null can only be compared with = or <>"));
            auto node = std::make_unique<IsNullNode>();
            node->field = field;
            node->textColumn = isTextKind(column.kind);
            node->negated = op == Op::NotEqual;
            return node;
        }
        if (value.type == Token::Open)
            refuse(QStringLiteral("a value expected after the operator instead of '('"));

        // A text column accepts a quoted text, or a bare word that reads as a number in the C
        // locale, and keeps either one as text. "Name = 42" is accepted and "Name = abc" is
        // refused.
        if (isTextKind(column.kind)) {
            if (value.type != Token::Text && !isNumber(value))
                refuse(mismatch(value, column));
            auto node = std::make_unique<TextCompareNode>();
            node->field = field;
            node->op = op;
            node->literal = value.text;
            return node;
        }
        auto node = std::make_unique<NumberCompareNode>();
        node->field = field;
        node->op = op;
        // Every other kind compares by a number, which is worked out once here.
        node->literal = numberFor(value, column);
        return node;
    }

    static bool isNumber(const Token& t) {
        bool ok = false;
        // The C locale accepts "1.5" but not "1,5", whatever the system locale is.
        if (t.type == Token::Word)
            QLocale::c().toDouble(t.text, &ok);
        return ok;
    }

    static QString mismatch(const Token& value, const ColumnSchema& column) {
        return QStringLiteral("%1 cannot be compared with column '%2' of kind %3")
            .arg(describe(value), column.name, fieldKindName(column.kind));
    }

    // The literal as the number its column compares by; refused when it is not of that sort.
    double numberFor(const Token& value, const ColumnSchema& column) const {
        bool ok = false;
        switch (column.kind) {
        case FieldKind::AutoInc:
        case FieldKind::Integer:
        case FieldKind::SmallInt:
        case FieldKind::Float:
        case FieldKind::Currency:
            // Numeric kinds accept a bare word or a quoted text, trimmed, so both 12.5 and '12.5'
            // give 12.5.
            if (value.type == Token::Word || value.type == Token::Text) {
                const double n = QLocale::c().toDouble(value.text.trimmed(), &ok);
                if (ok)
                    return n;
            }
            break;
        case FieldKind::DateTime:
            // A #date# or a quoted text must read as a date, and it compares by its days value. A
            // bare number word is taken directly as a number of days.
            if (value.type == Token::Date || value.type == Token::Text) {
                if (const auto d = readDate(value.text.trimmed()))
                    return d->days;
                refuse(QStringLiteral("'%1' is not a valid date").arg(value.text));
            }
            if (value.type == Token::Word) {
                const double n = QLocale::c().toDouble(value.text, &ok);
                if (ok)
                    return n;
            }
            break;
        case FieldKind::Boolean:
            // Compared as 0 or 1: true gives 1, false gives 0, and any nonzero number gives 1, so
            // 5 becomes 1.
            if (value.type == Token::Word || value.type == Token::Text) {
                if (value.text.compare(u"true", Qt::CaseInsensitive) == 0)
                    return 1;
                if (value.text.compare(u"false", Qt::CaseInsensitive) == 0)
                    return 0;
                const double n = QLocale::c().toDouble(value.text, &ok);
                if (ok)
                    return n != 0 ? 1 : 0;
            }
            break;
        // Kinds with no number form, such as Blob, are refused for every value.
        default:
            break;
        }
        refuse(mismatch(value, column));
    }

    // Both members are references, so a Parser must not outlive the text and columns it was given.
    // parse() builds it as a temporary inside the call.
    const QString& text_;
    const std::vector<ColumnSchema>& fields_;
    qsizetype pos_ = 0;
    Token token_;
    int depth_ = 0;
    int conditions_ = 0;
};

} // namespace

RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;
RowFilter::RowFilter(const RowFilter&) = default;
RowFilter& RowFilter::operator=(const RowFilter&) = default;

RowFilter RowFilter::parse(const QString& text, const std::vector<ColumnSchema>& fields) {
    RowFilter f;
    // Blank text leaves root_ empty, and an empty root passes every row.
    if (!text.trimmed().isEmpty())
        f.root_ = Parser(text, fields).parseAll();
    return f;
}

bool RowFilter::passes(const RowSource& rows, int row) const {
    // A result other than True, for example any result a null value might produce, keeps the row
    // out.
    return !root_ || root_->eval(rows, row) == Truth::True;
}

std::vector<int> RowFilter::select(const RowSource& rows,
                                   const std::vector<int>& candidates) const {
    if (!root_)
        return candidates;
    std::vector<int> out;
    out.reserve(candidates.size());
    // Keeps the candidates in their given order and drops those that do not pass.
    for (const int row : candidates)
        if (root_->eval(rows, row) == Truth::True)
            out.push_back(row);
    return out;
}

std::vector<int> RowFilter::select(const RowSource& rows) const {
    const int n = rows.rowCount();
    std::vector<int> out;
    out.reserve(size_t(n));
    // Tests every row from 0 to rowCount() - 1. Without a root, every index is returned.
    for (int row = 0; row < n; ++row)
        if (!root_ || root_->eval(rows, row) == Truth::True)
            out.push_back(row);
    return out;
}

} // namespace kavelon
