// The unit formula evaluator on long texts: formulas of 1,000 characters in the shapes that
// cost it most (a chain of sums, a chain of products, nested brackets, brackets of negative
// value), and a pasted text of 100,000 characters, which is refused. Prints the median of
// each. No database is involved, so there is no direct-SQL figure to compare with.
//
//   bench_formula [--runs N]      (other arguments are ignored)
#include "BenchSupport.h"

#include "shared/AmountHelpers.h"

#include <cstdio>

namespace {

// unit repeated and closed by a number whose zeros make the text exactly `length` long.
QString Tiled(const QString &unit, qsizetype length)
{
    QString text = unit.repeated((length - 1) / unit.size()) + "1";
    return text + QString(length - text.size(), u'0');
}

// "(1+(1+(...(1+100)...)))" of exactly `length` characters.
QString Nested(qsizetype length)
{
    const qsizetype depth = (length - 1) / 4;
    const QString inner = "1" + QString(length - 4 * depth - 1, u'0');
    return QString("(1+").repeated(depth) + inner + QString(")").repeated(depth);
}

void Report(const char *what, const QString &formula, int runs)
{
    const QString result = EvaluateFormula(formula);
    const double ms = MedianMs(runs, [&] { EvaluateFormula(formula); });
    std::printf("%-44s %7lld chars  %10.4f ms  -> %s\n", what, qlonglong(formula.size()), ms,
                qPrintable(result.left(40)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 21);
    Report("sums 1+1+...", Tiled("1+", 1000), runs);
    Report("products 1.5*1.5*...", Tiled("1.5*", 1000), runs);
    Report("mixed 2*-3+4/5-...", Tiled("2*-3+4/5-", 1000), runs);
    Report("negative brackets -(1-2)*-(1-2)...", Tiled("-(1-2)*", 1000), runs);
    Report("nested brackets (1+(1+(...)))", Nested(1000), runs);
    Report("brackets of thirds (1/3)+(1/3)+...", Tiled("(1/3)+", 1000), runs);
    Report("quotients 1/99999/99999/...", Tiled("99999/", 1000), runs);
    Report("unit formula with values", "(1.2+0.1)*(2.4+0.1)*2*35", runs);
    Report("pasted 100,000 characters", Tiled("1+", 100000), runs);
    Report("pasted 100,000 characters with spaces", Tiled("1 +", 100000), runs);
    return 0;
}
