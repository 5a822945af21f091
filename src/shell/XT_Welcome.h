// The welcome page "导航窗口": a page with the flow of the main commands and five figures of
// the day, rebuilt from the template below each time the window is made. Its command links
// run the main window's commands, with their rights checks.
#pragma once

#include "shell/ChildWindow.h"

class QUrl;
class TActivityIndicator;
class TPageView;

// The five figures of the page.
struct WelcomeTotals {
    double ReceivableTotal = 0;    // customers' receivable running totals
    double PayableTotal = 0;       // suppliers' payable running totals
    int TodayOrderCount = 0;       // audited sales orders dated today
    double TodayOrderAmount = 0;   // their actual amount
    double TodayReceiptAmount = 0; // audited receipts against sales orders dated today
};

// The page's template, its placeholders "$xt_warn1$" to "$xt_warn5$" unfilled.
QString WelcomeTemplate();
// The template with each placeholder replaced by "(" + figure + ")": amounts in the general
// number form, the count as a plain integer.
QString WelcomePageText(const WelcomeTotals &totals);
// AppDir + "/Navigator/index.html".
QString WelcomePagePath();
// Writes the page in GBK (the page declares gb2312), every line ending in CR LF, replacing
// the file only once the whole text is written. False when it could not be written.
bool SaveWelcomePage(const QString &path, const QString &text);

// One aggregate select of the figures: LoadPagedData's aggregate mode over these.
struct WelcomeSelect {
    QString from;
    QString fields;
    QString condition;
};
// The four selects (customers' and suppliers' totals, today's orders, today's receipts),
// today by the program's clock.
QList<WelcomeSelect> WelcomeSelects();
// Runs the four selects; a sum over no row reads 0. False when a select failed (it has been
// logged).
bool LoadWelcomeTotals(WelcomeTotals &totals);

// The main-window command a link of the page runs: its handler for the eleven command
// targets (by the link's file name), empty for anything else.
QString WelcomeLinkHandler(const QString &name);

class TFrm_XT_Welcome : public TChildForm
{
    Q_OBJECT
public:
    explicit TFrm_XT_Welcome(QWidget *owner = nullptr);

    // Written once, by the load that creation starts.
    WelcomeTotals Totals;

    TPageView *CppWebBrowser1;   // the page, filling the window
    TActivityIndicator *AID_Tree; // top left while the figures are computed

    // Shows the page for the figures: fills the template, writes the file and points the
    // view at it. A failed write leaves the view as it was. Window thread.
    bool RenderWelcomePage();

    // The view's question before it moves: runs the command of a command link and lets the
    // view move only to a "…html" page.
    bool BeforeNavigate(const QUrl &url);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // On a worker behind AID_Tree: the figures, then the page. Called once, at creation.
    void StartWelcomeLoad();
};
