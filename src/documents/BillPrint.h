// Printing documents and statements through a print style: the style row, its template from
// the Print folder, the document's data through the print field lists, then for saved orders,
// receipts, payments and vouchers one log row and one more print count in one transaction
// before the preview or the printer. The editors, lists and statements of the business
// windows print through these two calls; tests see the output through the report output hook.
#pragma once

#include "platform/report/ReportDesignDocument.h"

#include <QString>
#include <functional>

class GridView;
class MemTable;
class QWidget;

enum class PrintOutcome {
    Counted,    // logged and counted, then previewed or printed
    Output,     // previewed or printed, never counted (no key, statements)
    Designed,   // design mode: the template went to the designer
    NoStyle,    // the style key names no style (or a kind that cannot print this way)
    NoTemplate, // the template is missing or not of this program's format
    NoDocument, // the document is not there, or is of another kind than the style's
    NothingSelected,
    Failed,     // loading or writing failed: nothing counted, nothing output
};

inline const QString StyleFileMissingText = QStringLiteral("样式文件不存在或丢失！");
inline const QString PrintLoadingText = QStringLiteral("正在加载打印报表，请稍候......");

// What the designer offers for a print kind: "frxDBDataset1" with the master aliases, for
// kinds 0 and 1 "frxDBDataset2" with the line aliases, and the report functions.
ReportDesignSources PrintDesignSources(int kind);

// Opens the designer modally on a style's template (design mode). Unset, the report designer
// itself; tests put their own here.
using PrintDesignerOpener = std::function<void(QWidget *parent, const QString &templatePath,
                                               const ReportDesignSources &sources)>;
PrintDesignerOpener &PrintDesigner();

// One document (key 1 or more) or, with key 0, the template's preview without a document;
// statements (kinds 6 and 7) read the rows of `condition`. `callerData` is the caller's list of
// documents: its row of the key has "printqty" raised after the commit when bump is 1. Runs on
// the window thread.
PrintOutcome PrintBill(int design, int key, const QString &condition, MemTable *callerData,
                       int bump, int styleKey, QWidget *parent = nullptr);

// The ticked documents of a list as one report, from the last ticked row to the first: loaded,
// logged and counted together behind the wait window on a worker, then prepared, the list's
// rows raised and the report previewed or printed once on the window thread. `done` (may be
// empty) hears the outcome on the window thread. Returns at once.
void PrintSelectedBills(QWidget *listWindow, GridView *view, MemTable *data, int styleKey,
                        std::function<void(PrintOutcome)> done = {});
