/*
 * Shows a prepared report in a modal window, all pages in one scrolling column, and starts
 * printing and exports from there. ReportPagesView lays the pages out at a zoom and draws those in
 * sight into a small image cache; the window chooses the zoom, keeps the current page and owns the
 * buttons and shortcuts. Page box, scroll bar and m_current follow one another, and m_syncing
 * stops a change the code makes itself from coming back as an operator's. Every zoom change runs
 * through applyZoom, which lays out afresh and returns to the same page.
 */
#include "platform/report/ReportPreview.h"

#include "platform/ExportTexts.h"
#include "platform/Prompts.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int Gap = 12;            // pixels around and between pages
constexpr double MinFactor = 0.1;
constexpr double MaxFactor = 8.0;
constexpr double ZoomStep = 1.25;
constexpr int CachedPages = 6;     // drawn pages kept for scrolling back and forth
const QColor PreviewGrey(0x80, 0x80, 0x80);

} // namespace

// The pages one under the other at the zoom; a page is drawn the first time it shows.
class ReportPagesView : public QWidget
{
public:
    ReportPagesView(const PreparedReport &report, QWidget *parent)
        : QWidget(parent), m_report(report)
    {
        // Qt does not clear the background for this widget, so paintEvent has to fill the whole
        // exposed area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

    double screenPxPerMm() const { return logicalDpiY() / 25.4; }

    // Recomputes the top of each page. At 96 dpi and factor 1 an A4 page is 794 x 1123 pixels, so
    // the tops are 12, 1147 and so on. The cached images are dropped because they were drawn at
    // the old size.
    void setFactor(double factor)
    {
        m_pxPerMm = factor * screenPxPerMm();
        m_cache.clear();
        m_cacheOrder.clear();
        m_tops.clear();
        int y = Gap, width = 0;
        for (const PreparedPage &page : m_report.pages) {
            m_tops.append(y);
            y += pageSize(page).height() + Gap;
            width = std::max(width, pageSize(page).width());
        }
        resize(width + 2 * Gap, y);
        update();
    }

    QSize pageSize(const PreparedPage &page) const
    {
        return QSize(std::max(1, qRound(page.size.width() * m_pxPerMm)),
                     std::max(1, qRound(page.size.height() * m_pxPerMm)));
    }
    int pageTop(int page) const { return page >= 0 && page < m_tops.size() ? m_tops[page] : 0; }
    // The page at a height of the view.
    int pageAt(int y) const
    {
        // Finds the last page whose top is at or above y. With tops 12 and 1147, y = 1146 gives
        // page 0 and 1147 gives page 1; a height above the first page also gives 0.
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
        return std::max(0, int(it - m_tops.begin()) - 1);
    }
    // Counts different pages drawn since the view was made; neither a new zoom nor dropping an
    // image from the cache lowers it.
    int pagesDrawn() const { return int(m_drawn.size()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), PreviewGrey);
        if (m_tops.isEmpty())
            return;
        const int first = pageAt(event->rect().top());
        for (int i = first; i < m_report.pages.size(); ++i) {
            const QSize size = pageSize(m_report.pages[i]);
            const QRect r(QPoint((width() - size.width()) / 2, m_tops[i]), size);
            if (r.top() > event->rect().bottom())
                break;
            if (!r.intersects(event->rect()))
                continue;
            painter.fillRect(r.translated(3, 3), QColor(0x40, 0x40, 0x40));
            painter.drawImage(r.topLeft(), rendered(i));
        }
    }

private:
    // The reference is good only until the next call, which may drop or move the image.
    const QImage &rendered(int index)
    {
        auto it = m_cache.find(index);
        if (it != m_cache.end())
            return it.value();
        const PreparedPage &page = m_report.pages[index];
        const double ratio = devicePixelRatioF();
        // In physical pixels: 794 x 1123 at a ratio of 2 becomes 1588 x 2246, so the page stays
        // sharp on a high density screen.
        const QSize size = pageSize(page) * ratio;
        QImage image(size, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const double dpi = m_pxPerMm * 25.4 * ratio;
            // The ratio set on the image makes the painter scale up by itself; this undoes it, as
            // dpi already contains the ratio.
            painter.scale(1 / ratio, 1 / ratio);
            PaintPreparedPage(painter, page, dpi, dpi);
        }
        m_drawn.insert(index);
        // The image drawn longest ago goes first; showing a cached page again does not move it
        // back in the order.
        if (m_cacheOrder.size() >= CachedPages)
            m_cache.remove(m_cacheOrder.takeFirst());
        m_cacheOrder.append(index);
        return m_cache.insert(index, image).value();
    }

    // Held by reference, so the report must outlive the view.
    const PreparedReport &m_report;
    double m_pxPerMm = 1;
    QList<int> m_tops;
    QHash<int, QImage> m_cache;
    QList<int> m_cacheOrder;
    QSet<int> m_drawn;
};

ReportPreviewWindow::ReportPreviewWindow(const PreparedReport &report, const QString &title,
                                         QWidget *parent)
    : QDialog(parent), m_report(report), m_title(title)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        // Otherwise Enter in a spin box would click one of the dialog's buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("首页"), [this] { goToPage(0); });
    button(QStringLiteral("上页"), [this] { goToPage(currentPage() - 1); });
    bar->addWidget(new QLabel(QStringLiteral("第"), this));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setRange(1, std::max(1, pageCount()));
    // Reports a typed number only when it is complete; with tracking on, typing 12 would first
    // jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_pageTotal = new QLabel(QStringLiteral("页 / 共 %1 页").arg(pageCount()), this);
    bar->addWidget(m_pageTotal);
    button(QStringLiteral("下页"), [this] { goToPage(currentPage() + 1); });
    button(QStringLiteral("末页"), [this] { goToPage(pageCount() - 1); });
    bar->addSpacing(12);
    button(QStringLiteral("整页"), [this] { setZoom(Zoom::WholePage); });
    button(QStringLiteral("页宽"), [this] { setZoom(Zoom::PageWidth); });
    button(QStringLiteral("100%"), [this] { setZoom(Zoom::Factor, 1.0); });
    button(QStringLiteral("放大"), [this] { zoomIn(); });
    button(QStringLiteral("缩小"), [this] { zoomOut(); });
    bar->addSpacing(12);
    button(QStringLiteral("打印"), [this] { print(); });
    button(QStringLiteral("导出PDF"), [this] { exportPdf(); });
    button(QStringLiteral("导出图片"), [this] { exportImages(); });
    m_dpiBox = new QSpinBox(this);
    m_dpiBox->setRange(36, 1200);
    m_dpiBox->setValue(ReportOutput::DefaultImageDpi);
    m_dpiBox->setPrefix(QStringLiteral("分辨率 "));
    m_dpiBox->setSuffix(QStringLiteral(" dpi"));
    bar->addWidget(m_dpiBox);
    bar->addStretch();
    button(QStringLiteral("关闭"), [this] { reject(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidgetResizable(false);
    QPalette grey = m_scroll->palette();
    grey.setColor(QPalette::Dark, PreviewGrey);
    m_scroll->setPalette(grey);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPagesView(m_report, m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_syncing)
            goToPage(value - 1);
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Without this, a jump near the end would be undone: the last pages may not scroll to the
        // top, and the position would name an earlier page.
        if (m_syncing)
            return;
        // The page that fills the upper part of the view.
        m_current = m_view->pageAt(value + m_scroll->viewport()->height() / 3);
        syncPageBox();
    });

    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { goToPage(currentPage() + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { goToPage(currentPage() - 1); });
    shortcut(QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
    shortcut(QKeySequence(Qt::Key_End), [this] { goToPage(pageCount() - 1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    shortcut(QKeySequence(Qt::Key_Plus), [this] { zoomIn(); });
    shortcut(QKeySequence(Qt::Key_Equal), [this] { zoomIn(); });
    shortcut(QKeySequence(Qt::Key_Minus), [this] { zoomOut(); });

    resize(1000, 760);
    applyZoom();
    m_scroll->setFocus();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

int ReportPreviewWindow::pageCount() const { return int(m_report.pages.size()); }

int ReportPreviewWindow::currentPage() const { return m_current; }

int ReportPreviewWindow::pagesDrawn() const { return m_view->pagesDrawn(); }

void ReportPreviewWindow::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // Pages off either end are held to the first or last, so the buttons need no check of their
    // own.
    m_current = std::clamp(page, 0, pageCount() - 1);
    m_syncing = true;
    m_scroll->verticalScrollBar()->setValue(m_view->pageTop(m_current) - Gap);
    m_syncing = false;
    // Called after the flag is cleared, because syncPageBox sets and clears the same flag and
    // would end an outer guard early.
    syncPageBox();
}

void ReportPreviewWindow::syncPageBox()
{
    m_syncing = true;
    m_pageBox->setValue(m_current + 1);
    m_syncing = false;
}

void ReportPreviewWindow::setZoom(Zoom mode, double factor)
{
    m_mode = mode;
    if (mode == Zoom::Factor)
        m_factor = std::clamp(factor, MinFactor, MaxFactor);
    applyZoom();
}

// Starts from the factor in use, also one found by fitting: 0.6 becomes 0.75, and the fitting mode
// ends.
void ReportPreviewWindow::zoomIn() { setZoom(Zoom::Factor, m_factor * ZoomStep); }

void ReportPreviewWindow::zoomOut() { setZoom(Zoom::Factor, m_factor / ZoomStep); }

void ReportPreviewWindow::applyZoom()
{
    if (m_mode != Zoom::Factor && pageCount() > 0) {
        // The widest and the tallest page may be different ones; using both makes one zoom fit all
        // pages.
        double widest = 0, tallest = 0;
        for (const PreparedPage &page : m_report.pages) {
            widest = std::max(widest, page.size.width());
            tallest = std::max(tallest, page.size.height());
        }
        const double px = m_view->screenPxPerMm();
        const QSize room = m_scroll->viewport()->size() - QSize(2 * Gap, 2 * Gap);
        // An A4 width of 210 mm at 96 dpi is 794 pixels, so 976 pixels of room give a factor of
        // 1.23.
        const double byWidth = room.width() / (widest * px);
        const double byHeight = room.height() / (tallest * px);
        m_factor = m_mode == Zoom::PageWidth ? byWidth : std::min(byWidth, byHeight);
        m_factor = std::clamp(m_factor, MinFactor, MaxFactor);
    }
    // Resizing the view can move the scroll bar, whose handler changes m_current; the page is
    // therefore kept here first and restored after.
    const int page = m_current;
    m_view->setFactor(m_factor);
    goToPage(page);
}

void ReportPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A factor the operator chose stays as the window changes size; only the fitting modes adapt.
    if (m_mode != Zoom::Factor)
        applyZoom();
}

void ReportPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after a minimise: the page, zoom and focus stay as the operator left them (a
    // change of size is fitted by resizeEvent).
    if (event->spontaneous())
        return;
    // The fit made in the constructor used a size from before the window was laid out.
    applyZoom();
    m_scroll->setFocus();
}

void ReportPreviewWindow::print()
{
    PrintReportWithDialog(m_report, m_title, this);
}

QString ReportPreviewWindow::askFile(const QString &caption, const QString &filter,
                                     const QString &suffix)
{
    const QString base = m_title.trimmed().isEmpty() ? QStringLiteral("报表") : m_title.trimmed();
    QString path = Prompts::saveFileName(this, caption, base + QLatin1Char('.') + suffix, filter)
                       .trimmed();
    if (path.isEmpty())
        return QString();
    // A typed name without extension gets the one offered: list becomes list.pdf.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

namespace {

// Runs an export behind the wait cursor and tells how it went.
void reportExport(QWidget *parent, const QString &path, const std::function<QString()> &write)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = write();
    // Restored before the message, or the operator would answer it under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (error.isEmpty())
        Prompts::info(parent, ExportSucceededText + path);
    else
        Prompts::info(parent, ExportFailedText + QStringLiteral("\r\n") + error);
}

} // namespace

void ReportPreviewWindow::exportPdf()
{
    QString path = askFile(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"),
                           QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // Another extension is kept and extended: list.txt becomes list.txt.pdf.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    // Asked here because the name may have been extended after the file dialog closed.
    if (QFileInfo::exists(path) && !Prompts::question(this, ExportOverwriteText))
        return;
    reportExport(this, path, [&] { return ExportReportPdf(m_report, path, m_title); });
}

void ReportPreviewWindow::exportImages()
{
    QString path = askFile(QStringLiteral("导出图片"),
                           QStringLiteral("JPEG 图片 (*.jpg);;GIF 图片 (*.gif);;BMP 图片 (*.bmp)"),
                           QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    if (!IsReportImageFile(path))
        path += QStringLiteral(".jpg");
    // Several pages go to numbered names the file dialog never saw, so each of these is looked up.
    bool exists = false;
    for (const QString &name : ReportImageFileNames(path, pageCount()))
        exists = exists || QFileInfo::exists(name);
    if (exists && !Prompts::question(this, ExportOverwriteText))
        return;
    const int dpi = m_dpiBox->value();
    reportExport(this, path, [&] { return ExportReportImages(m_report, path, dpi); });
}
