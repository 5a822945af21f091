// Output of prepared reports: the modal preview, silent printing on the default printer, the
// print dialog, PDF and image files, all drawn by the report painter. Every output passes one
// replaceable hook first, so tests capture the report and the output asked for, or hand in a
// printer of their own.
#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

enum class ReportOutputKind { Preview, Print, PrintDialog, Pdf, Images };

struct ReportOutputRequest
{
    ReportOutputKind kind = ReportOutputKind::Preview;
    const PreparedReport *report = nullptr;
    QString title;
    QString path; // PDF and images
    int dpi = 0;  // images
    QWidget *parent = nullptr;
};

namespace ReportOutput {

struct Hooks
{
    // Sees each output before it happens; true when it took the output over, and nothing else
    // happens.
    std::function<bool(const ReportOutputRequest &)> output;
    // The printer silent printing and the print dialog use in place of the default printer;
    // null stands for "no printer installed".
    std::function<std::unique_ptr<QPrinter>()> printer;
};

Hooks &hooks();
void resetHooks();

inline constexpr int PdfDpi = 600;
inline constexpr int DefaultImageDpi = 150;
inline constexpr int JpegQuality = 95;

} // namespace ReportOutput

// The modal preview window.
void PreviewReport(const PreparedReport &report, const QString &title, QWidget *parent);

// Every page once on the default printer, without the print dialog. With no printer
// installed the preview opens instead, so the print is not lost. False when printing failed.
bool PrintReport(const PreparedReport &report, const QString &title, QWidget *parent);

// The print dialog (printer, copies, page range), then printing. False when cancelled or
// failed.
bool PrintReportWithDialog(const PreparedReport &report, const QString &title, QWidget *parent);

// A PDF file at 600 dpi, each page at its own size; an existing file is replaced only once the
// new one is complete. "" on success, otherwise the reason.
QString ExportReportPdf(const PreparedReport &report, const QString &path, const QString &title);

// One image file per page at the resolution, the format by the extension (jpg, jpeg, gif,
// bmp); written completely before any existing file is replaced. "" or the reason.
QString ExportReportImages(const PreparedReport &report, const QString &path,
                           int dpi = ReportOutput::DefaultImageDpi);
// The files an image export writes: the name itself for one page, otherwise "_1", "_2" ...
// before the extension.
QStringList ReportImageFileNames(const QString &path, int pageCount);
// Whether the extension names an image format the export writes.
bool IsReportImageFile(const QString &path);

// Draws the pages (from 0, all when empty) onto a printer or PDF writer whose painting has not
// begun, each at its paper size and orientation, positions from the paper's corner. False when
// the device could not be painted on.
bool PaintReportPages(const PreparedReport &report, QPagedPaintDevice &device,
                      const QList<int> &pages = {});
