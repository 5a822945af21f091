/*
 * Builds a start page from a template and five database figures, shows it in a page view and turns
 * clicks on its links into main-window commands. Creating the window starts a worker that runs
 * four aggregate selects; the totals are then handed to the window, written into the page file and
 * shown from there. The link table ties the two directions together: the template draws its cells
 * from it, and BeforeNavigate looks up the clicked target in it. The window's children must exist
 * before the load starts, because the worker and the rendering use them.
 */
#include "shell/XT_Welcome.h"

#include "platform/ActivityIndicator.h"
#include "platform/FileWrites.h"
#include "platform/grid/MemTable.h"
#include "platform/report/PageView.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/DatePeriods.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/MainCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStringEncoder>
#include <QVBoxLayout>

namespace {

// A command link of the page: its target, its icon in "images/" and the main-window command
// it runs (whose caption it shows).
struct CommandLink {
    // Serves as the href in the page and as the key when the click comes back, so it must be
    // unique in the table.
    QStringView target;
    QStringView icon;
    QStringView handler;
};

// A new link needs a row here, an icon file of that name, a main command with that handler and a
// cell in WelcomeTemplate.
constexpr CommandLink CommandLinks[] = {
    {u"ShowForm_CPML", u"cpml", u"B_B_ChargeListClick"},
    {u"ShowForm_KHML", u"khml", u"B_B_CustomerListClick"},
    {u"ShowForm_WXML", u"wxml", u"B_B_HouseListClick"},
    {u"ShowForm_YWKD", u"ywkd", u"B_Y_NewShdClick"},
    {u"ShowForm_YWSK", u"ywsk", u"dxBarLargeButton2Click"},
    {u"ShowForm_YWCX", u"ywcx", u"B_Y_BillCxClick"},
    {u"ShowForm_WXKD", u"wxkd", u"B_Y_BillMxTjClick"},
    {u"ShowForm_YWDZMX", u"ywdzmx", u"dxBarLargeButton5Click"},
    {u"ShowForm_XTSZ", u"xtsz", u"B_S_SysSetClick"},
    {u"ShowForm_WDSZ", u"wdsz", u"B_T_WdszClick"},
    {u"ShowForm_DYPZ", u"dypz", u"B_T_DypzClick"},
};

// An exact, case-sensitive match. The result points into the constant table, so it stays valid;
// null means that the target is no command link.
const CommandLink *FindCommandLink(QStringView target)
{
    for (const CommandLink &link : CommandLinks) {
        if (link.target == target)
            return &link;
    }
    return nullptr;
}

QString CommandCell(QStringView target)
{
    const CommandLink *link = FindCommandLink(target);
    const MainCommand *command = link ? FindMainCommand(link->handler) : nullptr;
    // A target without a link or a command still yields a cell of the same width, so the columns
    // after it do not shift.
    if (!command)
        return QStringLiteral("<td width=\"11%\"></td>");
    return QStringLiteral("<td width=\"11%\" align=\"center\"><a href=\"%1\"><img class=\"menuImage\" "
                          "src=\"images/%2.ico\" width=\"48\" height=\"48\" border=\"0\" "
                          "onmouseover=\"changeImageState(this,1)\" onmouseout=\"changeImageState(this,0)\">"
                          "<br><span class=\"menuCaption3\">%3</span></a></td>")
        .arg(link->target, link->icon, command->caption);
}

QString ArrowCell(const char *picture)
{
    return QStringLiteral("<td width=\"11%\" align=\"center\"><img src=\"images/%1.png\" border=\"0\"></td>")
        .arg(QLatin1String(picture));
}

QString EmptyCell() { return QStringLiteral("<td width=\"11%\"></td>"); }

// The parameters come in reading order, but the markers start with the target: %1 target, %2 text,
// %3 colour class, %4 placeholder. The text goes through UTF-8 because it is Chinese; the others
// are plain ASCII.
QString FigureLine(const char *text, const char *placeholder, const char *colour, const char *target)
{
    return QStringLiteral("<tr><td class=\"TD_Report_Item\"><a href=\"%1\">%2<span class=\"%3\"><b>%4</b>"
                          "</span></a></td></tr>")
        .arg(QLatin1String(target), QString::fromUtf8(text), QLatin1String(colour),
             QLatin1String(placeholder));
}

} // namespace

QString WelcomeTemplate()
{
    // The flow: catalogues on the left, the order, its query and statement across the
    // middle, receipts above and outsourcing below the query, settings on the right.
    const auto row = [](const QStringList &cells) { return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>"); };
    // The flow table has nine columns of 11%, 99% together, so a spacer spans 9 and each row
    // passes nine cells. The vertical arrows stand in the fifth cell, in line with ShowForm_YWSK
    // above, ShowForm_YWCX in the middle and ShowForm_WXKD below.
    const QString spacer = QStringLiteral("<tr><td colspan=\"9\" height=\"16\"></td></tr>");
    const QString e = EmptyCell();
    QStringList lines = {
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"),
        QStringLiteral("<title>无标题文档</title>"),
        QStringLiteral("<link href=\"navigator.css\" rel=\"stylesheet\" type=\"text/css\" />"),
        QStringLiteral("<script type=\"text/javascript\" src=\"navigator.js\"></script>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body scroll=\"no\" style=\"border:0; overflow:hidden\">"),
        QStringLiteral("<table id=\"mainTable\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td width=\"70%\" valign=\"top\" align=\"center\" style=\"padding-top:40px\">"),
        QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"),
        row({CommandCell(u"ShowForm_CPML"), e, e, e, CommandCell(u"ShowForm_YWSK"), e, e, e,
             CommandCell(u"ShowForm_XTSZ")}),
        spacer,
        row({e, e, e, e, ArrowCell("b_arrow_top"), e, e, e, e}),
        spacer,
        row({CommandCell(u"ShowForm_KHML"), ArrowCell("b_arrow_right"), CommandCell(u"ShowForm_YWKD"),
             ArrowCell("b_arrow_right"), CommandCell(u"ShowForm_YWCX"), ArrowCell("b_arrow_right"),
             CommandCell(u"ShowForm_YWDZMX"), e, CommandCell(u"ShowForm_WDSZ")}),
        spacer,
        row({e, e, e, e, ArrowCell("b_arrow_bottom"), e, e, e, e}),
        spacer,
        row({CommandCell(u"ShowForm_WXML"), e, e, e, CommandCell(u"ShowForm_WXKD"), e, e, e,
             CommandCell(u"ShowForm_DYPZ")}),
        QStringLiteral("</table>"),
        QStringLiteral("</td>"),
        QStringLiteral("<td class=\"TD_Report_Border\" valign=\"top\">"),
        QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"6\">"),
        QStringLiteral("<tr><td class=\"TD_Report_Title\">系统提醒</td></tr>"),
        FigureLine("应收款合计", "$xt_warn1$", "blue", "ShowForm_YSK"),
        FigureLine("应付款合计", "$xt_warn2$", "green", "ShowForm_YFK"),
        FigureLine("今日订单数", "$xt_warn3$", "red", "ShowForm_DDS"),
        FigureLine("今日订单额", "$xt_warn4$", "red", "ShowForm_DDE"),
        FigureLine("今日收款额", "$xt_warn5$", "red", "ShowForm_SKE"),
        QStringLiteral("</table>"),
        QStringLiteral("</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("<script type=\"text/javascript\">setFullHeight(\"mainTable\");</script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // Lines are joined with a bare LF here; SaveWelcomePage turns them into CR LF.
    return lines.join(QLatin1Char('\n'));
}

QString WelcomePageText(const WelcomeTotals &totals)
{
    // A count of 3, for example, replaces "$xt_warn3$" with "(3)".
    const auto bracket = [](const QString &value) { return QLatin1Char('(') + value + QLatin1Char(')'); };
    QString text = WelcomeTemplate();
    text.replace(QLatin1String("$xt_warn1$"), bracket(GeneralNumberText(totals.ReceivableTotal)));
    text.replace(QLatin1String("$xt_warn2$"), bracket(GeneralNumberText(totals.PayableTotal)));
    text.replace(QLatin1String("$xt_warn3$"), bracket(QString::number(totals.TodayOrderCount)));
    text.replace(QLatin1String("$xt_warn4$"), bracket(GeneralNumberText(totals.TodayOrderAmount)));
    text.replace(QLatin1String("$xt_warn5$"), bracket(GeneralNumberText(totals.TodayReceiptAmount)));
    return text;
}

QString WelcomePagePath()
{
    // The template names navigator.css, navigator.js and "images/" by relative paths, so the page
    // has to be written into the folder that holds them.
    return QDir(AppDir).filePath(QStringLiteral("Navigator/index.html"));
}

bool SaveWelcomePage(const QString &path, const QString &text)
{
    QString lines = text;
    // All line ends are first reduced to LF and only then widened, so an existing CR LF does not
    // become CR CR LF. "a\r\nb" goes to "a\nb", gets its final LF and ends as "a\r\nb\r\n".
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    QStringEncoder toGbk("GBK"); // a character without a GBK form becomes "?"
    const QByteArray bytes = toGbk.encode(lines);
    // Creates the folder with its parents where needed; an existing folder counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // An empty answer from the write counts as success.
    return WriteFileReplacing(path, bytes).isEmpty();
}

QList<WelcomeSelect> WelcomeSelects()
{
    // One filter text serves both the orders and the receipts, so the two selects cover the same
    // day.
    const QString today = BuildDatePeriodFilter(QStringLiteral("今日"), QStringLiteral("billdate"));
    return {
        {QStringLiteral("aa_company a"), QStringLiteral("sum(t_s_amt) as T_Amt"), QStringLiteral("1=1")},
        {QStringLiteral("aa_company a"), QStringLiteral("sum(t_f_amt) as T_Amt"), QStringLiteral("1=1")},
        {QStringLiteral("ss_sale a"), QStringLiteral("count(1) as T_Cnt,sum(factamt) as T_Amt"),
         QStringLiteral("billstate=1 and ") + today},
        // Most charges are receipts against orders: the date index, not the kind's, finds the day.
        {QStringLiteral("ac_charge a"), QStringLiteral("sum(s_amt) as T_Amt"),
         SqlLikely(QStringLiteral("referbilltype=2")) + QStringLiteral(" and billtype=0 and billstate=1 and ")
             + today},
    };
}

// The totals are assigned only after all four selects have succeeded, so a failure leaves the
// caller's values untouched.
bool LoadWelcomeTotals(WelcomeTotals &totals)
{
    const QList<WelcomeSelect> selects = WelcomeSelects();
    // The tables follow the order of WelcomeSelects, and the figures below are read by that
    // position. Reordering or adding a select means changing this size, the loop bound and the
    // indexes together.
    MemTable rows[4];
    for (int i = 0; i < 4; ++i) {
        const WelcomeSelect &s = selects.at(i);
        if (!LoadPagedData(&rows[i], PagedMode::Aggregate, s.from, s.fields, QString(), false, QString(), 1,
                           s.condition)
                 .ok)
            return false;
    }
    const QString amount = QStringLiteral("T_Amt");
    totals.ReceivableTotal = rows[0].asDouble(amount);
    totals.PayableTotal = rows[1].asDouble(amount);
    // The third select gives two figures, the count and the amount, which is how four selects fill
    // five totals.
    totals.TodayOrderCount = rows[2].asInt(QStringLiteral("T_Cnt"));
    totals.TodayOrderAmount = rows[2].asDouble(amount);
    totals.TodayReceiptAmount = rows[3].asDouble(amount);
    return true;
}

QString WelcomeLinkHandler(const QString &name)
{
    // The returned handler is a copy of the table's text; an unknown name gives an empty string.
    const CommandLink *link = FindCommandLink(name);
    return link ? link->handler.toString() : QString();
}

// ---- TFrm_XT_Welcome ---------------------------------------------------------------------

TFrm_XT_Welcome::TFrm_XT_Welcome(QWidget *owner)
    : TChildForm(WelcomeCaption, owner)
{
    setObjectName(QStringLiteral("Frm_XT_Welcome"));
    // The size is taken over only once both work-area values are set; otherwise the window keeps
    // its default size.
    if (WorkAreaWidth > 0 && WorkAreaHeight > 0)
        resize(WorkAreaWidth, WorkAreaHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1 = new TPageView(this);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    CppWebBrowser1->setFrameShape(QFrame::NoFrame);
    // The view asks this filter before it follows a link, which is how a click on the page reaches
    // BeforeNavigate.
    CppWebBrowser1->setNavigationFilter([this](const QUrl &url) { return BeforeNavigate(url); });
    layout->addWidget(CppWebBrowser1);
    // Activating the window puts the keyboard on the page's links.
    setFocusProxy(CppWebBrowser1);

    AID_Tree = new TActivityIndicator(this);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    // The indicator is not in the layout: it has a fixed place and is raised so that the page does
    // not cover it.
    AID_Tree->move(8, 8);
    AID_Tree->raise();
    AID_Tree->setActive(false);

    // Last, because the load uses both the indicator and the view.
    StartWelcomeLoad();
}

void TFrm_XT_Welcome::StartWelcomeLoad()
{
    RunWorker(this, [this] {
        // Local to the worker and captured by reference in the nested steps, so it has to live
        // until they have finished.
        WelcomeTotals totals;
        WorkBehindIndicator(AID_Tree, [&] {
            // When a select fails, Totals keeps its zeros and no page is rendered.
            if (!LoadWelcomeTotals(totals))
                return;
            // The member and the view belong to the window thread, so both are touched only inside
            // this step, after the queries are done.
            SyncStep([&] {
                Totals = totals;
                RenderWelcomePage();
            });
        });
    });
}

bool TFrm_XT_Welcome::RenderWelcomePage()
{
    const QString path = WelcomePagePath();
    // The view is moved only after the file is complete, so it does not load an old or missing
    // page as if it were the new one.
    if (!SaveWelcomePage(path, WelcomePageText(Totals)))
        return false;
    return CppWebBrowser1->navigate(QUrl::fromLocalFile(path));
}

bool TFrm_XT_Welcome::BeforeNavigate(const QUrl &url)
{
    // A relative link resolves against the page's folder, so only the last part of the address
    // counts. A click on ShowForm_YWKD arrives as ".../Navigator/ShowForm_YWKD", which gives that
    // name and the handler B_Y_NewShdClick.
    const QString name = url.fileName(QUrl::FullyDecoded);
    const QString handler = WelcomeLinkHandler(name);
    if (!handler.isEmpty()) {
        // Without a main window the click runs nothing.
        if (TFrm_Main *main = TFrm_Main::instance())
            main->RunCommand(handler);
    }
    // ShowForm_YWKD holds no "html", so the view stays on the page after the command; "index.html"
    // is let through.
    return name.contains(QLatin1String("html"));
}

void TFrm_XT_Welcome::keyPressEvent(QKeyEvent *event)
{
    // The page stays: Esc closes every other child window, never this one.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event and returning keeps Esc from TChildForm's handler and from the
        // parent widgets. Other keys take the usual path.
        event->accept();
        return;
    }
    TChildForm::keyPressEvent(event);
}
