// The preview of a prepared report: pages one under the other, each drawn only when it comes
// into view, so a long statement opens at once. Paging, zoom, printing through the print
// dialog and export to PDF or images.
#pragma once

#include "platform/report/PreparedReport.h"

#include <QDialog>

class QScrollArea;
class QSpinBox;
class QLabel;
class QPushButton;
class ReportPagesView;

class ReportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Factor };

    ReportPreviewWindow(const PreparedReport &report, const QString &title,
                        QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    int pageCount() const;
    // The page at the top of the view, from 0.
    int currentPage() const;
    void goToPage(int page);
    // Device pixels per mm over the screen's own; 1 is 100 %.
    double zoomFactor() const { return m_factor; }
    Zoom zoomMode() const { return m_mode; }
    void setZoom(Zoom mode, double factor = 1.0);
    void zoomIn();
    void zoomOut();

    void print();
    void exportPdf();
    void exportImages();

    QSpinBox *pageBox() const { return m_pageBox; }
    QSpinBox *dpiBox() const { return m_dpiBox; }
    // The pages drawn so far, for the test that a long report draws only what it shows.
    int pagesDrawn() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyZoom();
    void syncPageBox();
    QString askFile(const QString &caption, const QString &filter, const QString &suffix);

    PreparedReport m_report;
    QString m_title;
    Zoom m_mode = Zoom::PageWidth;
    double m_factor = 1.0;
    int m_current = 0;
    bool m_syncing = false;
    QScrollArea *m_scroll = nullptr;
    ReportPagesView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QSpinBox *m_dpiBox = nullptr;
    QLabel *m_pageTotal = nullptr;
};
