// Expressions inside "[" "]" of a report text: field references ("frxDBDataset1.单据编号"),
// number and text literals, + - * / with brackets (a "+" with a text operand joins the texts),
// comparisons giving 1 or 0, IIF, SUM, COUNT, registered functions and the values Page, Pages,
// Line, Date and Time. Names match without letter case; an unknown function or field gives the
// empty text; a bracket whose content does not parse prints as written.
//
// Values are QVariants of three kinds only: null, double and QString (dates as their stored
// text "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss").
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A function a template may call, registered on the report by name.
struct ReportFunction
{
    QString name;
    QString declaration;
    QString category;
    QString description;
    std::function<QVariant(const QVariantList &arguments)> call;
};

enum class ReportVariable { Page, Pages, Line, Date, Time };

struct ReportExprNode;

// What an expression reads: bound to names when it is compiled, asked for values when it runs.
class ReportScope
{
public:
    virtual ~ReportScope() = default;
    // Compile time; -1 or null when unknown.
    virtual int findDataSet(const QString &) const { return -1; }
    virtual int findField(int /*dataSet*/, const QString &) const { return -1; }
    virtual const ReportFunction *findFunction(const QString &) const { return nullptr; }
    // A SUM (argument given) or COUNT (argument null) met while compiling; `dataSets` are the
    // data sets its argument reads. Answers the index aggregateValue is later asked for.
    virtual int addAggregate(const ReportExprNode * /*argument*/, const QSet<int> & /*dataSets*/)
    {
        return -1;
    }
    // Run time.
    virtual QVariant fieldValue(int /*dataSet*/, int /*field*/) const { return {}; }
    virtual QVariant variable(ReportVariable) const { return {}; }
    virtual QVariant aggregateValue(int /*index*/) const { return {}; }
};

// A text with its bracketed expressions compiled once, evaluated many times.
class ReportText
{
public:
    ReportText() = default;
    // Splits the text at its brackets and compiles each; `literal` keeps the whole text as it
    // stands.
    ReportText(const QString &text, ReportScope &scope, bool literal = false);
    ~ReportText();
    ReportText(ReportText &&) noexcept;
    ReportText &operator=(ReportText &&) noexcept;

    // Each expression's value goes through `format` before it joins the text.
    QString evaluate(const ReportScope &scope,
                     const std::function<QString(const QVariant &)> &format) const;
    bool usesPages() const { return m_usesPages; }

private:
    struct Part
    {
        QString literal;
        std::shared_ptr<ReportExprNode> expr; // null: literal
    };
    QList<Part> m_parts;
    bool m_usesPages = false;
};

// A check box's expression without the one pair of brackets it may be written in.
QString ReportCheckBoxExpression(const QString &text);

// One expression, without the brackets. Null when it does not parse.
std::shared_ptr<ReportExprNode> CompileReportExpression(const QString &expression,
                                                        ReportScope &scope,
                                                        bool *usesPages = nullptr);
QVariant EvaluateReportExpression(const ReportExprNode &node, const ReportScope &scope);

// A value brought to one of the three kinds (integers and booleans become doubles, dates
// their stored text).
QVariant NormalizeReportValue(const QVariant &value);
// Reads a value as a number: doubles as they are, texts that read as a number; false otherwise.
bool ReportNumber(const QVariant &value, double *number);
// The plain text of a value: null empty, numbers in the general form.
QString ReportPlainText(const QVariant &value);
