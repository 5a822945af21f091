/*
 * Compiles the bracketed expressions of report texts into trees and works the trees out against a
 * ReportScope. ReportText cuts a text at its outer brackets, and a recursive-descent Parser turns
 * each bracket's content into ReportExprNodes, asking the scope for the indexes of data sets,
 * fields and sums. Evaluation walks the tree with those indexes, so the scope used at run time
 * must number things as the compiling one did. What the scope or a function hands over passes
 * NormalizeReportValue first, because the arithmetic understands only null, double and QString. A
 * failed parse gives a null tree, and the bracket stays as literal text.
 */
#include "platform/report/ReportExpression.h"

#include "platform/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <vector>

// `op` decides which members count: Constant reads constant, Field reads dataSet and field,
// Variable reads variable, Call reads function and args, Aggregate reads index. The others keep
// their defaults.
struct ReportExprNode
{
    enum class Op {
        Constant, Field, Variable, Neg, Add, Sub, Mul, Div,
        Eq, Ne, Lt, Le, Gt, Ge, Iif, Aggregate, Call,
    };
    Op op = Op::Constant;
    QVariant constant;
    int dataSet = -1;
    int field = -1;
    int index = -1; // aggregate
    ReportVariable variable = ReportVariable::Page;
    // Not owned. The scope's answer is kept from compile time and called at evaluation, so the
    // function must stay at its address while the tree is in use.
    const ReportFunction *function = nullptr;
    // Operands in written order: left and right for a binary op; condition, true value, false
    // value for Iif; the summed expression for SUM; none for COUNT.
    std::vector<std::unique_ptr<ReportExprNode>> args;
};

namespace {

using Node = ReportExprNode;
using NodePtr = std::unique_ptr<Node>;

// Nesting deeper than this is refused rather than risking the stack on a damaged template.
constexpr int MaxDepth = 64;

// Characters from 0x80 up count as name characters, so Chinese names need no quotes. Full-width
// punctuation counts too: a full-width comma becomes part of a name and does not separate
// arguments. The "#" is there for "Line#".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#')
           || (c.unicode() >= 0x80 && !c.isSpace() && c != QChar(0x3000));
}

// One method per level of precedence, loosest first: comparison, additive, multiplicative, unary,
// primary. 1+2*3=7 is therefore grouped as (1+(2*3))=7 and gives 1. A parser serves one parse()
// call, as pos and failed are not reset, and it holds the text by reference, so the text must
// outlive it.
class Parser
{
public:
    Parser(const QString &text, ReportScope &scope)
        : s(text), scope(scope) {}

    NodePtr parse()
    {
        NodePtr n = comparison();
        skipSpace();
        // Text left over is a failure as well: in "1 2" the number 1 parses, but pos stops at 2
        // while the size is 3.
        if (!n || failed || pos != s.size())
            return nullptr;
        // Only a whole expression registers its sums: the scope keeps their argument nodes.
        for (const Pending &a : pending)
            a.node->index = scope.addAggregate(a.argument, a.dataSets);
        return n;
    }

    bool usesPages = false;

private:
    const QString &s;
    ReportScope &scope;
    qsizetype pos = 0;
    // Raised by comparison() and by unary(), so each pair of brackets costs two: a value inside 31
    // pairs reaches exactly 64 and passes, a 32nd pair fails.
    int depth = 0;
    bool failed = false;
    // Where reference() notes the data sets it meets; null outside the arguments of SUM and COUNT.
    QSet<int> *dataSetsRead = nullptr;
    struct Pending
    {
        Node *node;
        const Node *argument;
        QSet<int> dataSets;
    };
    std::vector<Pending> pending;

    void skipSpace()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    // Tests for a prefix, not for a whole token, and skips leading blanks even when it answers
    // false.
    bool accept(const char *token)
    {
        skipSpace();
        const QLatin1String t(token);
        if (QStringView(s).mid(pos).startsWith(t)) {
            pos += t.size();
            return true;
        }
        return false;
    }
    NodePtr fail()
    {
        failed = true;
        return nullptr;
    }
    static NodePtr binary(Node::Op op, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }
    static NodePtr constant(const QVariant &v)
    {
        auto n = std::make_unique<Node>();
        n->constant = v;
        return n;
    }

    // Comparisons chain from the left on their 1 or 0 results: 3>2>1 is (3>2)>1, that is 1>1, and
    // gives 0.
    NodePtr comparison()
    {
        if (++depth > MaxDepth)
            return fail();
        NodePtr left = additive();
        while (left && !failed) {
            Node::Op op;
            // Two-character operators must be tried before their first character. With "<" first,
            // "a<>b" would leave ">" where an operand is expected and fail.
            if (accept("<>")) op = Node::Op::Ne;
            else if (accept("<=")) op = Node::Op::Le;
            else if (accept(">=")) op = Node::Op::Ge;
            else if (accept("=")) op = Node::Op::Eq;
            else if (accept("<")) op = Node::Op::Lt;
            else if (accept(">")) op = Node::Op::Gt;
            else break;
            NodePtr right = additive();
            if (!right)
                return fail();
            left = binary(op, std::move(left), std::move(right));
        }
        --depth;
        return failed ? nullptr : std::move(left);
    }
    // The loop makes the result so far the left operand, so 10-4-3 is (10-4)-3 = 3. Recursing on
    // the right side would give 9.
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (left && !failed) {
            Node::Op op;
            if (accept("+")) op = Node::Op::Add;
            else if (accept("-")) op = Node::Op::Sub;
            else break;
            NodePtr right = multiplicative();
            if (!right)
                return fail();
            left = binary(op, std::move(left), std::move(right));
        }
        return failed ? nullptr : std::move(left);
    }
    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (left && !failed) {
            Node::Op op;
            if (accept("*")) op = Node::Op::Mul;
            else if (accept("/")) op = Node::Op::Div;
            else break;
            NodePtr right = unary();
            if (!right)
                return fail();
            left = binary(op, std::move(left), std::move(right));
        }
        return failed ? nullptr : std::move(left);
    }
    // A sign binds tighter than * and /, and signs may repeat. A "+" adds no node, so +'5' stays a
    // text, whereas -'5' becomes the number -5.
    NodePtr unary()
    {
        if (++depth > MaxDepth)
            return fail();
        NodePtr n;
        if (accept("-")) {
            NodePtr operand = unary();
            if (operand) {
                n = std::make_unique<Node>();
                n->op = Node::Op::Neg;
                n->args.push_back(std::move(operand));
            }
        } else if (accept("+")) {
            n = unary();
        } else {
            n = primary();
        }
        --depth;
        return n ? std::move(n) : fail();
    }
    // Starts again at the loosest level, so any expression may stand inside. Round and square
    // brackets group alike but must close with their own kind.
    NodePtr bracketed(const char *close)
    {
        NodePtr inner = comparison();
        if (!inner || !accept(close))
            return fail();
        return inner;
    }
    QString name()
    {
        const qsizetype start = pos;
        while (pos < s.size() && isNameChar(s.at(pos)))
            ++pos;
        return s.mid(start, pos - start);
    }
    NodePtr primary()
    {
        skipSpace();
        if (pos >= s.size())
            return fail();
        const QChar c = s.at(pos);
        if (accept("("))
            return bracketed(")");
        if (accept("["))
            return bracketed("]");
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return stringLiteral(c);
        // Must come before the name test, since isNameChar accepts digits too. A name that begins
        // with a digit is therefore not readable as a reference.
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < s.size() && s.at(pos + 1).isDigit()))
            return number();
        if (!isNameChar(c))
            return fail();
        return reference();
    }
    // Expects pos on the opening quote. The other kind of quote is ordinary text inside, and a
    // text without its closing quote fails the whole expression.
    NodePtr stringLiteral(QChar quote)
    {
        ++pos;
        QString text;
        while (pos < s.size()) {
            const QChar c = s.at(pos++);
            if (c == quote) {
                // 'it''s' yields it's: the first of the two quotes is dropped and reading goes on.
                if (pos < s.size() && s.at(pos) == quote) { // doubled quote
                    text += quote;
                    ++pos;
                    continue;
                }
                return constant(text);
            }
            text += c;
        }
        return fail();
    }
    NodePtr number()
    {
        const qsizetype start = pos;
        while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == QLatin1Char('.')))
            ++pos;
        bool ok = false;
        const double d = QStringView(s).mid(start, pos - start).toDouble(&ok);
        if (!ok || (pos < s.size() && isNameChar(s.at(pos))))
            return fail();
        return constant(d);
    }
    // Decides by what follows the name: a dot makes it a field, "(" a call, and only then is it
    // looked up as a variable. A data set named Page can thus still be read as Page.x.
    NodePtr reference()
    {
        const QString first = name();
        skipSpace();
        if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
            ++pos;
            QString fieldName;
            skipSpace();
            // Quotes admit field names with blanks or operators in them, which name() would cut
            // short. ReportFieldTree::fieldReference writes this form.
            if (pos < s.size() && (s.at(pos) == QLatin1Char('"') || s.at(pos) == QLatin1Char('\''))) {
                NodePtr quoted = stringLiteral(s.at(pos));
                if (!quoted)
                    return nullptr;
                fieldName = quoted->constant.toString();
            } else {
                fieldName = name();
            }
            if (fieldName.isEmpty())
                return fail();
            const int ds = scope.findDataSet(first);
            const int field = ds < 0 ? -1 : scope.findField(ds, fieldName);
            if (field < 0)
                return constant(QString(QLatin1String("")));
            if (dataSetsRead)
                dataSetsRead->insert(ds);
            auto n = std::make_unique<Node>();
            n->op = Node::Op::Field;
            n->dataSet = ds;
            n->field = field;
            return n;
        }
        if (accept("("))
            return call(first);
        static const struct { const char *name; ReportVariable v; } variables[] = {
            {"Page", ReportVariable::Page}, {"Pages", ReportVariable::Pages},
            {"Line", ReportVariable::Line}, {"Line#", ReportVariable::Line},
            {"Date", ReportVariable::Date}, {"Time", ReportVariable::Time}};
        for (const auto &var : variables) {
            if (first.compare(QLatin1String(var.name), Qt::CaseInsensitive) == 0) {
                auto n = std::make_unique<Node>();
                n->op = Node::Op::Variable;
                n->variable = var.v;
                if (var.v == ReportVariable::Pages)
                    usesPages = true;
                return n;
            }
        }
        return constant(QString(QLatin1String("")));
    }
    // Called after "(" and reads through the matching ")". An empty list is fine, but an empty
    // place is not: f(1,) fails because an expression must follow the comma.
    bool arguments(std::vector<NodePtr> *out)
    {
        if (accept(")"))
            return true;
        for (;;) {
            NodePtr a = comparison();
            if (!a)
                return false;
            out->push_back(std::move(a));
            if (accept(")"))
                return true;
            if (!accept(","))
                return false;
        }
    }
    NodePtr call(const QString &fname)
    {
        auto n = std::make_unique<Node>();
        const bool isSum = fname.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        const bool isCount = fname.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0;
        QSet<int> read;
        QSet<int> *outer = dataSetsRead;
        // Each sum collects its data sets in a set of its own, and the enclosing sum then takes
        // them over. In SUM(a.x+SUM(b.y)) the inner set is {b} and the outer one ends as {a, b}.
        if (isSum || isCount)
            dataSetsRead = &read;
        const bool ok = arguments(&n->args);
        dataSetsRead = outer;
        if (!ok)
            return fail();
        if (outer)
            *outer += read;
        // IIF, SUM and COUNT are settled before the scope is asked, so a registered function with
        // one of these names is not reached.
        if (fname.compare(QLatin1String("IIF"), Qt::CaseInsensitive) == 0) {
            if (n->args.size() != 3)
                return fail();
            n->op = Node::Op::Iif;
            return n;
        }
        if (isSum || isCount) {
            if ((isSum && n->args.size() != 1) || (isCount && !n->args.empty()))
                return fail();
            n->op = Node::Op::Aggregate;
            pending.push_back({n.get(), isSum ? n->args[0].get() : nullptr, read});
            return n;
        }
        n->function = scope.findFunction(fname);
        if (!n->function || !n->function->call)
            return constant(QString(QLatin1String("")));
        n->op = Node::Op::Call;
        return n;
    }
};

// A text that does not read as a number leaves d untouched, so it counts as 0, as null does.
double num(const QVariant &v)
{
    double d = 0;
    ReportNumber(v, &d);
    return d;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Texts that read as numbers are judged by their value, so '0' is false while 'abc' is true. Null
// and the empty text are false.
bool truth(const QVariant &v)
{
    double d = 0;
    if (ReportNumber(v, &d))
        return d != 0;
    return isText(v) && !v.toString().isEmpty();
}

// One double operand is enough to compare as numbers, with null as 0, provided the other side
// reads as a number. Two texts compare as texts: '10' comes before '9', while 10 is greater than
// '9'.
int compare(const QVariant &a, const QVariant &b)
{
    const bool numeric = (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double);
    double x = 0, y = 0;
    if (numeric && (a.isNull() || ReportNumber(a, &x)) && (b.isNull() || ReportNumber(b, &y)))
        return x < y ? -1 : (x > y ? 1 : 0);
    return ReportPlainText(a).compare(ReportPlainText(b));
}

} // namespace

// Skipping this for an integer would make it count as 0 in arithmetic, since ReportNumber reads
// only doubles and texts. Infinite and NaN doubles become null.
QVariant NormalizeReportValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) ? value : QVariant();
    case QMetaType::QString:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

// A text is trimmed and must be a number as a whole, with a dot as decimal point: " 12.5 " gives
// 12.5, "12,5" is refused. For a refused text *number is not written.
bool ReportNumber(const QVariant &value, double *number)
{
    if (value.typeId() == QMetaType::Double) {
        *number = value.toDouble();
        return std::isfinite(*number);
    }
    if (!isText(value))
        return false;
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *number = d;
    return true;
}

QString ReportPlainText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return FormatNumberText(value.toDouble(), QString());
    return value.isNull() ? QString() : value.toString();
}

// `usesPages` reports a reference to Pages, not to Page, and is false when the expression does not
// parse.
std::shared_ptr<ReportExprNode> CompileReportExpression(const QString &expression,
                                                        ReportScope &scope, bool *usesPages)
{
    Parser p(expression, scope);
    NodePtr n = p.parse();
    if (usesPages)
        *usesPages = n && p.usesPages;
    return std::shared_ptr<ReportExprNode>(std::move(n));
}

// Works bottom-up by recursion. Operands are evaluated only where arg() is called, so a case may
// leave some of them out.
QVariant EvaluateReportExpression(const ReportExprNode &n, const ReportScope &scope)
{
    using Op = ReportExprNode::Op;
    auto arg = [&](size_t i) { return EvaluateReportExpression(*n.args[i], scope); };
    switch (n.op) {
    case Op::Constant:
        return n.constant;
    case Op::Field:
        return NormalizeReportValue(scope.fieldValue(n.dataSet, n.field));
    case Op::Variable:
        return NormalizeReportValue(scope.variable(n.variable));
    case Op::Neg: {
        const QVariant a = arg(0);
        return a.isNull() ? QVariant() : QVariant(-num(a));
    }
    case Op::Add: {
        const QVariant a = arg(0), b = arg(1);
        // One text operand is enough to join: 2 + '3' gives the text 23. The other operators read
        // texts as numbers, so '5' - 2 gives 3.
        if (isText(a) || isText(b))
            return ReportPlainText(a) + ReportPlainText(b);
        // A single null counts as 0, so 5 + null is 5; two nulls stay null instead of turning into
        // a 0.
        if (a.isNull() && b.isNull())
            return QVariant();
        const double r = num(a) + num(b);
        return std::isfinite(r) ? QVariant(r) : QVariant();
    }
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
        const QVariant a = arg(0), b = arg(1);
        if (a.isNull() && b.isNull())
            return QVariant();
        const double x = num(a), y = num(b);
        // Dividing by zero, or by anything that counts as 0, goes through NAN to a null result.
        const double r = n.op == Op::Sub ? x - y : n.op == Op::Mul ? x * y : y == 0 ? NAN : x / y;
        return std::isfinite(r) ? QVariant(r) : QVariant(); // no "inf" on paper

    }
    case Op::Eq: return compare(arg(0), arg(1)) == 0 ? 1.0 : 0.0;
    case Op::Ne: return compare(arg(0), arg(1)) != 0 ? 1.0 : 0.0;
    case Op::Lt: return compare(arg(0), arg(1)) < 0 ? 1.0 : 0.0;
    case Op::Le: return compare(arg(0), arg(1)) <= 0 ? 1.0 : 0.0;
    case Op::Gt: return compare(arg(0), arg(1)) > 0 ? 1.0 : 0.0;
    case Op::Ge: return compare(arg(0), arg(1)) >= 0 ? 1.0 : 0.0;
    // Only the chosen value is evaluated, so x/y or a function call in the other one does not run.
    case Op::Iif:
        return truth(arg(0)) ? arg(1) : arg(2);
    case Op::Aggregate:
        // The scope does the summing; the argument node is not evaluated here. The index stays -1
        // with a scope that keeps no sums, and the result is then 0.
        return n.index < 0 ? QVariant(0.0) : NormalizeReportValue(scope.aggregateValue(n.index));
    case Op::Call: {
        QVariantList values;
        values.reserve(qsizetype(n.args.size()));
        for (size_t i = 0; i < n.args.size(); ++i)
            values.append(arg(i));
        return NormalizeReportValue(n.function->call(values));
    }
    }
    return QVariant();
}

// ---- texts ----------------------------------------------------------------------------------

ReportText::ReportText(const QString &text, ReportScope &scope, bool literal)
{
    // Neighbouring literals are merged, so a text without a compiled expression ends up as at most
    // one part, which evaluate() returns directly.
    auto addLiteral = [this](const QString &t) {
        if (t.isEmpty())
            return;
        if (!m_parts.isEmpty() && !m_parts.last().expr)
            m_parts.last().literal += t;
        else
            m_parts.append(Part{t, nullptr});
    };
    if (literal) {
        addLiteral(text);
        return;
    }
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            addLiteral(text.mid(i));
            break;
        }
        addLiteral(text.mid(i, open - i));
        // The matching "]", counting nested brackets and skipping quoted texts.
        int depth = 0;
        // Quotes count only from the open bracket on, so the apostrophe in "It's [Page]" does no
        // harm. A doubled quote closes and reopens at once, which agrees with stringLiteral().
        QChar quote;
        qsizetype close = -1;
        for (qsizetype j = open; j < text.size(); ++j) {
            const QChar c = text.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                close = j;
                break;
            }
        }
        if (close < 0) { // no partner: the "[" is plain text
            addLiteral(text.mid(open, 1));
            i = open + 1;
            continue;
        }
        // For "Page [Page] of", open is 5 and close is 10, so four characters from 6 are compiled
        // and the scan goes on at 11.
        const QString inner = text.mid(open + 1, close - open - 1);
        bool pages = false;
        std::shared_ptr<ReportExprNode> expr = CompileReportExpression(inner, scope, &pages);
        if (expr) {
            m_parts.append(Part{QString(), std::move(expr)});
            m_usesPages = m_usesPages || pages;
        } else {
            addLiteral(text.mid(open, close - open + 1));
        }
        i = close + 1;
    }
}

// With only the move operations declared, a ReportText can be handed on but not copied.
ReportText::~ReportText() = default;
ReportText::ReportText(ReportText &&) noexcept = default;
ReportText &ReportText::operator=(ReportText &&) noexcept = default;

// `format` sees expression values only; literal parts join unchanged.
QString ReportText::evaluate(const ReportScope &scope,
                             const std::function<QString(const QVariant &)> &format) const
{
    if (m_parts.size() == 1 && !m_parts[0].expr)
        return m_parts[0].literal;
    QString out;
    for (const Part &p : m_parts)
        out += p.expr ? format(EvaluateReportExpression(*p.expr, scope)) : p.literal;
    return out;
}

// Strips only when there is a single "[". "[A]+[B]" also starts and ends with brackets, but
// stripping it would leave "A]+[B"; the parser takes such a text with its brackets.
QString ReportCheckBoxExpression(const QString &text)
{
    QString expr = text.trimmed();
    if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']'))
        && expr.count(QLatin1Char('[')) == 1)
        expr = expr.mid(1, expr.size() - 2);
    return expr;
}
