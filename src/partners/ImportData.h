// The Excel import of products, customers and suppliers without a screen: what each kind
// maps, how a cell becomes a value, one insert per sheet row, and the result lists' files.
// The wizard (AA_InputData1) only collects the choices and shows the lines.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct SheetTable;

// How a cell becomes a value.
enum class ImportConversion {
    Code,       // C: the code; an empty cell asks for a drawn number
    Name,       // N: the name and its pinyin initials
    Unit,       // U: the key of the unit of that name
    Category,   // K: the key of the kind's category of that name
    Number,     // F: a decimal number
    PriceRule,  // P: the position of a price-rule caption
    Flag,       // B: "True" 1, anything else 0
    Text,       // T: the text
};

struct ImportField {
    QString caption;   // "*产品编号": a leading "*" marks a required field
    QString column;    // "tablecode"
    ImportConversion conversion;
};

struct ImportKindInfo {
    QString kindName;        // "产品资料": the kind box's entry
    QString caption;         // "导入产品资料"
    QString table;           // "aa_goods"
    QString key;             // "goodsid"
    int numberingRule;       // 1, 2, 5
    QString duplicateLabel;  // "产品编号"
    QString typeTable;       // "aa_goodstype"
    QString typeKey;         // "goodstypeid"
    QString extraColumns;    // ",customerflag,providerflag" or ""
    QString extraValues;     // ",1,0" or ""
    QString emptyNameText;   // "产品名称不能为空！"
    QString templateFile;    // "产品资料导入模板.xls", in the Template folder
    bool upperCaseNames;     // customers and suppliers: a to z upper-cased
};

inline constexpr int ImportKindCount = 3;
// Kinds 0 products, 1 customers, 2 suppliers (anything else reads as 0).
const ImportKindInfo &ImportKindOf(int kind);
// The mapping rows of a kind, in their order.
const QList<ImportField> &ImportFields(int kind);
// The template workbook of the kind under AppDir.
QString ImportTemplatePath(int kind);

// ---- conversions ------------------------------------------------------------------------
// Each takes the cell's text already trimmed.

// F: the text read as a decimal number with "." as the mark, whatever the locale; empty or
// not a number gives 0 (ok false). The value is also left in ImportCellNumber.
double ImportNumber(const QString &text, bool *ok = nullptr);
// A number cell the row is refused for, named by its field and its text, as the error list
// and the error log show it: "折扣【abc】不是有效的数字".
QString ImportNotNumberText(const ImportField &field, const QString &cell);
// P: the position of the price-rule caption, 0 for any other text.
int ImportPriceRule(const QString &text);
// B: 1 for "True", 0 for anything else.
int ImportFlag(const QString &text);
// N: customers' and suppliers' names with a to z upper-cased; products' as they are.
QString ImportName(int kind, const QString &text);

// U and K: names to keys, read once per run; of names shared by several rows the lowest key
// wins. A name without a row gives 0.
class ImportLookup
{
public:
    // Reads every row of the table (its key and "name") on a connection of its own. False
    // with the failure in the error log; the look-up then finds nothing and is failed().
    bool load(const QString &table, const QString &key);
    qint64 find(const QString &name) const { return m_keys.value(fold(name), 0); }
    int size() const { return int(m_keys.size()); }
    // The table could not be read: a row that maps it is refused rather than stored with 0.
    bool failed() const { return m_failed; }

private:
    // Names compare as the database compares them: without the case of a to z.
    static QString fold(const QString &name);
    QHash<QString, qint64> m_keys;
    bool m_failed = false;
};

// ---- one row ----------------------------------------------------------------------------

// The sheet column chosen for each mapping row (its position in the table's columns), -1
// for none; as many entries as the kind has mapping rows.
using ImportMapping = QList<int>;

// What every row stores of when and by whom it was written, as the database's texts.
struct ImportStamp {
    QString startDate;
    QString updateTime;
    QString updateOp;
    static ImportStamp of(const QDateTime &now, const QString &operatorName);
};

// The insert of one sheet row, built from the row's cells: the cells' values bound, so that
// every row of a run has the same statement texts.
struct ImportStatement {
    bool blank = false;         // every mapped cell empty: the row is skipped
    QString refusal;            // refused before the insert ("产品名称不能为空！", "保存失败！")
    QString columns;
    QString values;             // "?" marks and the kind's constants
    QVariantList boundValues;
    QString duplicateCondition;
    QVariantList duplicateValues;
    bool drawCode = false;
};
ImportStatement BuildImportStatement(int kind, const ImportMapping &mapping, const QStringList &cells,
                                     const ImportLookup &units, const ImportLookup &types,
                                     const ImportStamp &stamp);

// ---- the run ----------------------------------------------------------------------------

struct ImportLine {
    bool failed = false;
    int row = 0;             // sheet row, the header being row 1
    QString message;         // the answer after a failure
    QString text() const;    // "导入成功！行(2)" / "导入失败！行(3)产品编号重复！"
};

// What the run reports to the window, each call on the worker (the window wraps them in
// its synchronised steps).
struct ImportCallbacks {
    std::function<void(int mode, int rows)> progress;   // 0 start (rows), 1 step, 2 end
    // The lines of a batch once it is committed (or lost), in order, all at once: a window
    // step per line let the lists lay out all their lines again between two lines.
    std::function<void(const QList<ImportLine> &lines)> post;
};

// Rows written in one transaction: a commit waits for the disk, so one per row made the
// import wait on the disk for every row. A batch ends after this many rows or this long,
// whichever comes first, so that it holds the database's write lock only briefly against
// the other windows' saves, and a crash loses no more than the batch being written. The
// time bounds the lock; the row count is high because each commit also copies every index
// page the batch touched into the journal again (at 200 rows a batch that copying cost as
// much as the rows themselves).
inline constexpr int ImportBatchRows = 2500;
inline constexpr int ImportBatchMs = 500;

// Imports every data row of the table (rows[i] is sheet row headerRow + 1 + i) with one
// InsertRecord each inside its batch's transaction (ImportBatchRows), reporting
// progress per row and the lines of a batch once it is committed (a batch that cannot be
// committed turns its rows' lines into failures); after the run every failure line goes to
// the error log ("C_10000"). Any thread. Answers the lines in order.
QList<ImportLine> RunImportRows(int kind, const ImportMapping &mapping, const SheetTable &table,
                                const ImportCallbacks &callbacks);

// ---- mapping and files ------------------------------------------------------------------

// The sheet column a mapping row starts with: the first column named like the caption, with
// or without its leading "*"; -1 when none.
int PrefillColumn(const QString &caption, const QStringList &columns);

inline const QString ImportSuccessFile = QStringLiteral("InSuccessInfo.txt");
inline const QString ImportErrorFile = QStringLiteral("InErrorInfo.txt");
// Writes the lines, each ending in CR LF, in GB18030 without byte-order mark. An empty list
// writes nothing (false).
bool WriteImportResultFile(const QString &path, const QStringList &lines);
