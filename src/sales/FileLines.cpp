/*
 * Turns file paths into order lines in two stages. Recognition cuts a file's name at the
 * separator's characters, takes sizes from the image or from the name, and yields texts for a list
 * that can be sorted. Appending then works from such texts: LoadFileLinesData reads the product
 * and the prices first, and AppendFileLines converts the sizes and writes the lines into the host
 * table. Nothing is kept between calls, so the caller carries the rows and the load from one step
 * to the next. Failures come back as text in the results.
 */
#include "sales/FileLines.h"

#include "shared/AA_TwoQuery.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

// ---- Recognition ----------------------------------------------------------------------------

QString FileNameSeparator(const QString &boxText)
{
    const QString trimmed = boxText.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

// The extension goes first, so its point never reaches the parts: "a.b.jpg" gives the name "a.b"
// and the extension "jpg". A name that starts with its only point has an empty name and no parts.
FileNameParts SplitFileName(const QString &path, const QString &separator)
{
    FileNameParts p;
    const QString file = QFileInfo(path).fileName();
    const qsizetype point = file.lastIndexOf(QLatin1Char('.'));
    p.name = point < 0 ? file : file.left(point);
    p.extension = point < 0 ? QString() : file.mid(point + 1);
    const auto cuts = [&](QChar c) { return separator.contains(c); };
    QString part;
    // A part is stored only when it has characters, so leading and repeated separators add
    // nothing: "--A--2" at "-" gives "A" and "2".
    for (QChar c : p.name) {
        if (!cuts(c)) {
            part += c;
        } else if (!part.isEmpty()) {
            p.parts << part;
            part.clear();
        }
    }
    if (!part.isEmpty())
        p.parts << part;
    // Separators in front stay; the text ends where the first part does.
    qsizetype end = 0;
    // The first loop steps over leading separators and the second over the first part. For
    // "--AB-2" the end moves to 2, then to 4, and the text is "--AB". A name made only of
    // separators is kept whole.
    while (end < p.name.size() && cuts(p.name.at(end)))
        ++end;
    while (end < p.name.size() && !cuts(p.name.at(end)))
        ++end;
    p.fileName = p.name.left(end);
    return p;
}

bool IsMeasuredImageExtension(const QString &extension)
{
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"),
                                       QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("psd")};
    return images.contains(extension.toLower());
}

namespace {

// A part of a name as a decimal number: digits with at most one point, an optional sign.
bool ReadNamePart(const QString &text, double *value)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Centimetres of a side at its resolution, rounded as an area is shown.
double SideCentimetres(qint64 pixels, double dpi)
{
    // Pixels divided by dots per inch are inches, and 2.54 makes them centimetres: 3000 pixels at
    // 300 dpi are 25.4. Callers must have ruled out a resolution of zero.
    return FormatAreaValue(double(pixels) / dpi * 2.54).toDouble();
}

} // namespace

// With the caption put in front, these texts take columns 1 to 5, the order that
// FileListColumnIsText and CompareFileRows count on.
QStringList FileRecognition::texts() const
{
    return {path, fileName, GeneralNumberText(width), GeneralNumberText(height), GeneralNumberText(qty)};
}

FileRecognition RecognizeFile(const QString &path, const QString &separator, const ImageSizeSource &readImage)
{
    FileRecognition r;
    r.path = path;
    const FileNameParts name = SplitFileName(path, separator);
    r.fileName = name.fileName;
    // Both early returns in this branch leave listed false and give the reason in error. A
    // document without parts differs: it is listed, but not a success.
    if (IsMeasuredImageExtension(name.extension)) {
        const ImageSize size = readImage ? readImage(path) : ReadImageSize(path);
        if (!size.ok) {
            r.error = size.error;
            return r;
        }
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values, before SideCentimetres divides.
        if (!(size.dpiX > 0) || !(size.dpiY > 0) || !std::isfinite(size.dpiX) || !std::isfinite(size.dpiY)) {
            r.error = QStringLiteral("resolution 0");
            return r;
        }
        r.width = SideCentimetres(size.width, size.dpiX);
        r.height = SideCentimetres(size.height, size.dpiY);
        double qty = 0;
        // Part 0 is the product text, so the quantity is part 1. When it is missing or no number
        // the quantity stays 1 and the image still succeeds.
        if (name.parts.size() >= 2 && ReadNamePart(name.parts.at(1), &qty))
            r.qty = qty;
        r.success = true;
    } else if (!name.parts.isEmpty()) {
        double *const targets[] = {&r.width, &r.height, &r.qty};
        // Stopping at the first part that is no number keeps later parts from sliding into the
        // wrong field. "A-2-x-5" gives width 2, while height stays 0 and quantity 1.
        for (int i = 1; i <= 3 && i < name.parts.size(); ++i) {
            if (!ReadNamePart(name.parts.at(i), targets[i - 1]))
                break;
        }
        r.success = true;
    }
    r.listed = true;
    return r;
}

void ScanFolderFiles(const QString &folder, const std::function<void(const QString &)> &visit)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir dir(folder);
    // Folders and files are sorted together, so a folder "b" is scanned between "a.txt" and
    // "c.txt".
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // isDir answers for a link's target, so links to folders arrive here and are dropped.
            // A link to a file passes isFile and is visited.
            if (!entry.isSymLink())
                ScanFolderFiles(entry.filePath(), visit);
        } else if (entry.isFile()) {
            visit(entry.filePath());
        }
    }
}

// ---- The result list ------------------------------------------------------------------------

bool FileListColumnIsText(int column)
{
    return column >= 0 && column <= 2;
}

// A column missing from a row reads as empty text, which counts as 0 in a number column.
qint64 CompareFileRows(const QStringList &a, const QStringList &b, int column, bool asText, bool toggle)
{
    const QString left = a.value(column);
    const QString right = b.value(column);
    qint64 result = 0;
    if (asText) {
        // Widened before the sign is turned; the negation is what makes text descend.
        result = -qint64(QString::compare(left, right, Qt::CaseInsensitive));
    } else {
        // Cut toward zero to a whole number that fits: the sign is all a sort needs.
        const double scaled = (left.toDouble() - right.toDouble()) * 10000.0;
        // Half the range leaves room both for the conversion from double and for the negation by
        // toggle. Within it, 12.5 against 12.25 gives 2500, and differences under 0.0001 count as
        // equal.
        constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
        if (std::isnan(scaled))
            result = 0;
        else if (scaled >= limit)
            result = qint64(limit);
        else if (scaled <= -limit)
            result = -qint64(limit);
        else
            result = qint64(std::trunc(scaled));
    }
    return toggle ? -result : result;
}

// ---- Appending ------------------------------------------------------------------------------

QStringList UnitConversionEntries()
{
    return {QStringLiteral("原始尺寸"), QStringLiteral("/100"), QStringLiteral("/1000"), QStringLiteral("*100"),
            QStringLiteral("*1000")};
}

bool ConvertFileSize(double value, int entry, double *result, QString *why)
{
    const QStringList entries = UnitConversionEntries();
    // An index outside the list, such as -1 for no selection, keeps the size just as entry 0 does.
    if (entry <= 0 || entry >= entries.size()) {
        *result = value;
        return true;
    }
    // The evaluator takes numbers in plain notation only.
    const QString answer = EvaluateFormula(PlainNumberText(value) + entries.at(entry));
    bool ok = false;
    const double converted = answer.toDouble(&ok);
    if (!ok || !std::isfinite(converted)) {
        if (why)
            *why = answer;
        return false;
    }
    *result = FormatAreaValue(converted).toDouble();
    return true;
}

// A failed read and a product that is not there get different texts. In both cases prices stays
// empty, so failure must be checked before the load is used.
FileLinesLoad LoadFileLinesData(qint64 goodsId, const PriceCustomer &customer, int lineCount,
                                const RulePriceSource &price)
{
    FileLinesLoad load;
    const PagedResult read =
        LoadPagedData(&load.product, PagedMode::AllRows, GoodsSelectFrom, GoodsSelectFields,
                      QStringLiteral("goodsid asc"), false, QStringLiteral("goodsid"), 1,
                      QStringLiteral("goodsid=") + QString::number(goodsId));
    if (!read.ok) {
        load.failure = ProductReadFailedText;
        return load;
    }
    if (load.product.recordCount() == 0) {
        load.failure = ProductMissingText;
        return load;
    }
    const PriceProduct product = PriceProductFromRow(load.product, 0);
    for (int i = 0; i < lineCount; ++i)
        load.prices << (price ? price(product, customer) : RulePrice(PriceSide::Sales, product, customer));
    return load;
}

namespace {

// Reads back texts from the list. Exponent notation is accepted here, unlike in ReadNamePart. The
// value is overwritten even when the answer is false.
bool ReadRowNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

FileLinesResult AppendFileLines(MemTable &host, const FileLinesLoad &load, const QList<FileLineRow> &rows,
                                const QString &texture, int unitEntry, const PriceCustomer &customer,
                                double taxRate)
{
    FileLinesResult result;
    // Tested before the load's failure, so an empty list reports neither lines nor an error.
    if (rows.isEmpty())
        return result;
    if (!load.failure.isEmpty()) {
        result.failure = LineStepFailureText(load.failure);
        return result;
    }
    ControlsOff hostOff(host);
    for (int i = 0; i < rows.size(); ++i) {
        const FileLineRow &row = rows.at(i);
        // The step answers with an empty text on success and otherwise with the reason, which ends
        // the loop below.
        const QString why = GuardedLineStep(host, [&]() -> QString {
            double width = 0, height = 0, qty = 0;
            // Numbers and conversions are settled before append, so a row with a bad size fails
            // without having opened a line.
            if (!ReadRowNumber(row.width, &width) || !ReadRowNumber(row.height, &height)
                || !ReadRowNumber(row.qty, &qty))
                return QStringLiteral("尺寸或数量不是有效的数字");
            QString formulaError;
            if (!ConvertFileSize(width, unitEntry, &width, &formulaError)
                || !ConvertFileSize(height, unitEntry, &height, &formulaError))
                return formulaError;
            if (!host.append())
                return TwoQueryLineRefusedText;
            bool ok = FillProductLine(host, load.product, 0, PriceSide::Sales, customer, taxRate,
                                      load.prices.value(i));
            // Fields the host table lacks are skipped without failing the line. A refused value
            // only clears ok, which is tested once after the last field.
            auto put = [&](const char *field, const QVariant &value) {
                if (host.hasField(QLatin1String(field)) && !host.setValue(QLatin1String(field), value))
                    ok = false;
            };
            // These come after FillProductLine so that the row's own values are the ones that
            // stand in the line.
            put("texture_name", texture.isEmpty() ? QVariant() : QVariant(texture));
            put("workcontent", row.fileName);
            put("qty", GeneralNumberText(qty));
            put("d_width", GeneralNumberText(width));
            put("d_height", GeneralNumberText(height));
            if (!ok)
                return TwoQueryLineRefusedText;
            return PostHostLine(host);
        });
        if (!why.isEmpty()) {
            result.failure = LineStepFailureText(why);
            break;
        }
        // Counts posted lines only: if the third of five rows fails, appended is 2 and failure is
        // set, so a caller must look at both.
        ++result.appended;
    }
    return result;
}
