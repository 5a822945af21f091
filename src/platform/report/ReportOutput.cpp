/*
 * Sends a prepared report to the preview, a printer, a PDF or image files. The preview, print and
 * export functions first offer the request to the shared hook through hooked() and stop there if
 * the hook takes it. Printing and PDF meet in PaintReportPages, which sets the paper for each page
 * and leaves the drawing to PaintPreparedPage; images go through pageImage instead, one bitmap per
 * page. File exports write to QSaveFile and commit only after everything was written, and they
 * report back with an empty string or a reason.
 */
#include "platform/report/ReportOutput.h"

#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <gif_lib.h>
#include <vector>

namespace ReportOutput {

// One object for the whole program, built at the first call and handed out by reference, so an
// assignment through it is seen by every later output.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

void resetHooks() { hooks() = Hooks{}; }

} // namespace ReportOutput

namespace {

const QString Producer = QStringLiteral("KVZ");

// True means the caller must stop: the hook has taken the output over. Without a hook, or when it
// returns false, the normal output goes on. The request holds a bare pointer to the report, which
// the hook may rely on only during the call.
bool hooked(ReportOutputKind kind, const PreparedReport &report, const QString &title,
            QWidget *parent, const QString &path = QString(), int dpi = 0)
{
    const auto &hook = ReportOutput::hooks().output;
    if (!hook)
        return false;
    ReportOutputRequest request;
    request.kind = kind;
    request.report = &report;
    request.title = title;
    request.path = path;
    request.dpi = dpi;
    request.parent = parent;
    return hook(request);
}

// The printer the hook hands in, or the default one; null when there is none.
std::unique_ptr<QPrinter> outputPrinter()
{
    // A hook that returns null counts as no printer; the default printer is not tried after it.
    if (ReportOutput::hooks().printer)
        return ReportOutput::hooks().printer();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QPageLayout pageLayout(const PreparedPage &page)
{
    // The page size is the size as it lies, while QPageSize wants the upright sheet and the layout
    // adds the turn: a landscape page of 297 x 210 mm becomes 210 x 297 here. Only custom paper
    // uses this value; the named papers bring their own size.
    const QSizeF portrait = page.landscape ? page.size.transposed() : page.size;
    QPageSize size;
    switch (page.paper) {
    case ReportPaper::A4: size = QPageSize(QPageSize::A4); break;
    case ReportPaper::A5: size = QPageSize(QPageSize::A5); break;
    case ReportPaper::B5: size = QPageSize(QPageSize::B5); break;
    case ReportPaper::Letter: size = QPageSize(QPageSize::Letter); break;
    case ReportPaper::Custom:
        // ExactMatch keeps Qt from rounding a nearly standard size to the standard one.
        size = QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

QByteArray xmpMetadata(const QString &title)
{
    // With a fixed offset from UTC the ISO text ends in the zone, such as +08:00; a plain local
    // time would be written without it.
    const QString date = QDateTime::currentDateTime().toOffsetFromUtc(
        QDateTime::currentDateTime().offsetFromUtc()).toString(Qt::ISODate);
    // One arg call fills all three places at once, so a title that itself contains %2 is left as
    // it is. The title is escaped because a bare & or < would break the XML.
    const QString xmp = QStringLiteral(
        "<?xpacket begin=\"\xFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%2 PDF export</rdf:li></rdf:Alt></dc:description>\n"
        "   <pdf:Producer>%2</pdf:Producer>\n"
        "   <xmp:CreatorTool>%2</xmp:CreatorTool>\n"
        "   <xmp:CreateDate>%3</xmp:CreateDate>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>")
                            .arg(title.toHtmlEscaped(), Producer, date);
    return xmp.toUtf8();
}

QImage pageImage(const PreparedPage &page, int dpi)
{
    // Pixels per millimetre: at 150 dpi an A4 page of 210 x 297 mm becomes 1240 x 1754 pixels.
    const double px = dpi / 25.4;
    QImage image(std::max(1, qRound(page.size.width() * px)),
                 std::max(1, qRound(page.size.height() * px)), QImage::Format_RGB32);
    // The resolution is stored in the image before painting, because the painter reads the
    // device's resolution to size its fonts; 150 dpi is 5906 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPreparedPage(painter, page, dpi, dpi);
    return image;
}

// giflib calls this for its output; UserData is the device given to EGifOpen. A returned count
// other than the length asked for tells giflib that the write failed.
int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// Qt reads GIF but does not write it: giflib writes the 256-colour image Qt makes.
QString writeGif(const QImage &image, QIODevice &device)
{
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    // giflib takes colour maps only with a power of two as size: 200 colours need a map of 256,
    // and the entries left over stay black.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                          GifByteType(qBlue(table[i]))};
    int error = 0;
    GifFileType *gif = EGifOpen(&device, gifWrite, &error);
    if (!gif)
        return QString::fromUtf8(GifErrorString(error));
    ColorMapObject *map = GifMakeMapObject(mapSize, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    // Written row by row because QImage pads each row to a multiple of four bytes; only the first
    // width bytes are pixels.
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
    // Read before closing, since EGifCloseFile frees gif. Closing runs after a failure too, and
    // the first reason is the one kept.
    QString why = ok ? QString() : QString::fromUtf8(GifErrorString(gif->Error));
    if (EGifCloseFile(gif, &error) != GIF_OK && why.isEmpty())
        why = QString::fromUtf8(GifErrorString(error));
    GifFreeMapObject(map);
    if (why.isEmpty() && !device.isOpen())
        why = QStringLiteral("write failed");
    return why;
}

QString imageFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (suffix == QLatin1String("gif") || suffix == QLatin1String("bmp"))
        return suffix;
    return QString();
}

} // namespace

bool PaintReportPages(const PreparedReport &report, QPagedPaintDevice &device, const QList<int> &pages)
{
    QList<int> order = pages;
    if (order.isEmpty())
        for (int i = 0; i < report.pages.size(); ++i)
            order.append(i);
    if (order.isEmpty())
        return true;
    // The layout of a page has to be set before the page starts: for the first one before begin(),
    // for the others before newPage().
    device.setPageLayout(pageLayout(report.pages[order.first()]));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < order.size(); ++n) {
        // Indices are not checked here, so each number in pages must lie within the report.
        const PreparedPage &page = report.pages[order[n]];
        if (n > 0) {
            device.setPageLayout(pageLayout(page));
            if (!device.newPage())
                return false;
        }
        PaintPreparedPage(painter, page);
    }
    return painter.end();
}

void PreviewReport(const PreparedReport &report, const QString &title, QWidget *parent)
{
    if (hooked(ReportOutputKind::Preview, report, title, parent))
        return;
    ReportPreviewWindow window(report, title, parent);
    window.exec();
}

bool PrintReport(const PreparedReport &report, const QString &title, QWidget *parent)
{
    if (hooked(ReportOutputKind::Print, report, title, parent))
        return true;
    std::unique_ptr<QPrinter> printer = outputPrinter();
    if (!printer) {
        // The preview asks the hook again, so a hook that declined Print then sees a Preview
        // request.
        PreviewReport(report, title, parent);
        return true;
    }
    // Puts the origin at the corner of the paper, not of the printable area, which is what the
    // item positions are measured from.
    printer->setFullPage(true);
    printer->setCopyCount(1);
    printer->setPrintRange(QPrinter::AllPages);
    printer->setDocName(title);
    printer->setCreator(Producer);
    return PaintReportPages(report, *printer);
}

bool PrintReportWithDialog(const PreparedReport &report, const QString &title, QWidget *parent)
{
    if (hooked(ReportOutputKind::PrintDialog, report, title, parent))
        return true;
    std::unique_ptr<QPrinter> printer = ReportOutput::hooks().printer
                                            ? ReportOutput::hooks().printer()
                                            : std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Null can only come from the printer hook here. An empty report is refused because its page
    // range would run from 1 to 0.
    if (!printer || report.pages.isEmpty())
        return false;
    printer->setFullPage(true);
    printer->setDocName(title);
    printer->setCreator(Producer);
    printer->setFromTo(1, int(report.pages.size()));
    QPrintDialog dialog(printer.get(), parent);
    dialog.setMinMax(1, int(report.pages.size()));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                      | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    int from = 1, to = int(report.pages.size());
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::max(1, printer->fromPage());
        to = std::min(to, std::max(from, printer->toPage()));
    }
    // Copies the printer cannot make itself are printed one after the other.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    QList<int> pages;
    // Pages 2 to 3 in two copies give the indices 1, 2, 1, 2, so each copy comes out complete.
    for (int c = 0; c < copies; ++c)
        for (int p = from; p <= to; ++p)
            pages.append(p - 1);
    return PaintReportPages(report, *printer, pages);
}

QString ExportReportPdf(const PreparedReport &report, const QString &path, const QString &title)
{
    if (hooked(ReportOutputKind::Pdf, report, title, nullptr, path))
        return QString();
    if (report.pages.isEmpty())
        return QStringLiteral("报表没有页面。");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(ReportOutput::PdfDpi);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(Producer);
        writer.setTitle(title);
        writer.setDocumentXmpMetadata(xmpMetadata(title));
        painted = PaintReportPages(report, writer);
    }
    if (!painted || file.error() != QFileDevice::NoError) {
        // The reason is taken first, because cancelWriting() sets an error text of its own.
        const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QStringLiteral("PDF 无法生成。");
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QStringList ReportImageFileNames(const QString &path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Cuts off the extension with its dot: out.jpg with three pages gives out_1.jpg, out_2.jpg and
    // out_3.jpg, and a name without extension gives out_1 and so on.
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names.append(stem + QStringLiteral("_%1").arg(i)
                     + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    return names;
}

bool IsReportImageFile(const QString &path) { return !imageFormatOf(path).isEmpty(); }

QString ExportReportImages(const PreparedReport &report, const QString &path, int dpi)
{
    if (hooked(ReportOutputKind::Images, report, QString(), nullptr, path, dpi))
        return QString();
    const QString format = imageFormatOf(path);
    if (format.isEmpty())
        return QStringLiteral("不支持的图片格式：") + QFileInfo(path).suffix();
    if (report.pages.isEmpty())
        return QStringLiteral("报表没有页面。");
    if (dpi < 10 || dpi > 2400)
        return QStringLiteral("分辨率超出范围：%1").arg(dpi);
    const QStringList names = ReportImageFileNames(path, int(report.pages.size()));
    // Every page is written before any file already there is replaced.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (int i = 0; i < names.size(); ++i) {
        auto file = std::make_unique<QSaveFile>(names[i]);
        // Returning drops the files opened so far; a QSaveFile destroyed without commit() leaves
        // the target untouched.
        if (!file->open(QIODevice::WriteOnly))
            return names[i] + QStringLiteral("：") + file->errorString();
        const QImage image = pageImage(report.pages[i], dpi);
        QString why;
        if (format == QLatin1String("gif")) {
            why = writeGif(image, *file);
        } else {
            QImageWriter writer(file.get(), format.toLatin1());
            if (format == QLatin1String("jpg"))
                writer.setQuality(ReportOutput::JpegQuality);
            if (!writer.write(image))
                why = writer.errorString();
        }
        if (why.isEmpty() && file->error() != QFileDevice::NoError)
            why = file->errorString();
        if (!why.isEmpty()) {
            for (auto &f : files)
                f->cancelWriting();
            file->cancelWriting();
            return names[i] + QStringLiteral("：") + why;
        }
        files.push_back(std::move(file));
    }
    // Reached only when all pages are written; the first commit that fails ends the export and is
    // named in the reason.
    for (auto &f : files)
        if (!f->commit())
            return f->fileName() + QStringLiteral("：") + f->errorString();
    return QString();
}
