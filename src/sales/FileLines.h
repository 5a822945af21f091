// Order lines made from image and document files: what one file's name and image say (width,
// height, quantity), the order of the result list, and the priced lines appended to an order
// editor's line table. No window here: the dialog Clt_SS_FileInfo1 shows and collects.
//
// A file's name tells its product text and sizes: "条幅-2" (image: quantity 2, the sizes from
// the image), "条幅-2.1-3.6-10" (document: width 2.1, height 3.6, quantity 10).
#pragma once

#include "platform/ImageSizeReader.h"
#include "platform/grid/MemTable.h"
#include "shared/PriceRule.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

inline const QString FileRecognisedText = QStringLiteral("识别成功");
inline const QString FileNotRecognisedText = QStringLiteral("识别失败");
inline const QString EmptyFolderPathText = QStringLiteral("文件夹路径不能为空，请重新选择！");
inline const QString FileRecognitionWaitText = QStringLiteral("正在加载识别，请稍候......");
inline const QString ProductMissingText = QStringLiteral("所选产品不存在");
inline const QString ProductReadFailedText = QStringLiteral("读取产品资料失败");

// ---- Recognition ----------------------------------------------------------------------------

// The separator box's text without surrounding blanks; "-" when that leaves nothing.
QString FileNameSeparator(const QString &boxText);

// A file's name cut at the separator's characters (each character cuts by itself, a run of
// them makes one cut, no empty parts), and the row's 文件名称: the name up to the first
// separator character after the first part. The extension is everything after the name's
// last point.
struct FileNameParts
{
    QString name;        // without folder and extension
    QString extension;   // without the point, as written
    QString fileName;    // 文件名称
    QStringList parts;
};
FileNameParts SplitFileName(const QString &path, const QString &separator);

// Images are measured by their pixels: jpg, png, bmp, tif, tiff and psd in any letter case.
bool IsMeasuredImageExtension(const QString &extension);

struct FileRecognition
{
    bool listed = false;      // false: the image could not be read; the file gets no row
    QString error;            // why it was not listed
    bool success = false;     // a row of 识别成功, which becomes a line
    QString path;             // 原始信息
    QString fileName;         // 文件名称
    double width = 0;         // centimetres
    double height = 0;
    double qty = 1;
    // The row's texts after its caption: 原始信息, 文件名称, 原始宽, 原始高, 数量 (the numbers
    // in the general form).
    QStringList texts() const;
};

using ImageSizeSource = std::function<ImageSize(const QString &path)>;

// One file by its path, the separator (already through FileNameSeparator) and what the image
// reader answers. An image is a success with its size in centimetres at AreaDecimals (each
// side by its own resolution) and the quantity from the name's second part; a document reads
// width, height and quantity from the parts after the first, up to the first that is no
// number, and fails when its name has no part.
FileRecognition RecognizeFile(const QString &path, const QString &separator,
                              const ImageSizeSource &readImage = ReadImageSize);

// Every file under folder, depth first: each entry in name order, hidden ones included, a
// sub-folder scanned completely before the next entry. Links to folders are not followed
// (a link to a folder above would never end), and only files are visited. Nothing for an
// empty text or a path that is no folder.
void ScanFolderFiles(const QString &folder, const std::function<void(const QString &path)> &visit);

// ---- The result list ------------------------------------------------------------------------

// The list's columns: 识别状态, 原始信息, 文件名称 (left-aligned, compared as text) and 原始宽,
// 原始高, 数量 (right-aligned, compared as numbers).
inline constexpr int FileListColumnCount = 6;
bool FileListColumnIsText(int column);

// Two rows (caption then the five texts) compared for a sort on column: text columns without
// regard to case, descending; number columns by (A − B) × 10000 cut to a whole number,
// ascending; toggle turns the result round once more. Below 0 sorts A first.
qint64 CompareFileRows(const QStringList &a, const QStringList &b, int column, bool asText, bool toggle);

// ---- Appending ------------------------------------------------------------------------------

// The entries of the unit box, "原始尺寸" first.
QStringList UnitConversionEntries();

// A size after the unit entry (index into UnitConversionEntries): entry 0 keeps it; the others
// evaluate the size followed by the entry ("210" + "/100"), at AreaDecimals. False, with the
// evaluator's message in why, when the formula gives no number.
bool ConvertFileSize(double value, int entry, double *result, QString *why);

// A success row of the list, as it is read for its line.
struct FileLineRow
{
    QString fileName;
    QString width, height, qty;
};

// What the appending worker reads: the product (a row of GoodsSelectFrom) and one price per
// line by the rule; failure (for the operator) when the product could not be read.
struct FileLinesLoad
{
    MemTable product;
    QList<QVariant> prices;
    QString failure;
};
using RulePriceSource = std::function<QVariant(const PriceProduct &, const PriceCustomer &)>;
// Any thread. price: RulePrice for a sales line unless given.
FileLinesLoad LoadFileLinesData(qint64 goodsId, const PriceCustomer &customer, int lineCount,
                                const RulePriceSource &price = {});

struct FileLinesResult
{
    int appended = 0;
    QString failure;   // empty, or "操作失败：" + why + "！"
};
// Window thread: one line per row, in the rows' order, each filled as a picked product is
// (FillProductLine with the looked-up price), then texture_name (null when empty), workcontent,
// qty and the converted sizes, and posted once through the host's checks. The first row that
// fails cancels its own line and ends the appending; the lines before it stay. The host's
// controls are off meanwhile.
FileLinesResult AppendFileLines(MemTable &host, const FileLinesLoad &load, const QList<FileLineRow> &rows,
                                const QString &texture, int unitEntry, const PriceCustomer &customer,
                                double taxRate);
