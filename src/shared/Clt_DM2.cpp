/*
 * Sets up a shared data module: grid styles, status images, database connections, update addresses
 * and a report with its data sets and custom functions. The constructor runs all the steps once,
 * and the image lists are filled by appending, so a second run of setUpImages would add the
 * pictures again at higher positions. Calls from a report go through the function objects that
 * AddReportFunctions registers, and these end in ReportUserFunction, as does
 * frxReport1UserFunction, so both routes give the same results. The connections can later be
 * suspended and resumed without being registered again.
 */
#include "shared/Clt_DM2.h"

#include "shared/AmountHelpers.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace {

// The desktop's classic system colours the styles name.
const QColor InfoBackground(0xFF, 0xFF, 0xE1);
const QColor WindowText(0x00, 0x00, 0x00);
const QColor WindowColour(0xFF, 0xFF, 0xFF);
const QColor ButtonHighlight(0xFF, 0xFF, 0xFF);

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill the unpainted parts would show
    // garbage.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QFont GridStyle::font() const
{
    QFont f(QStringLiteral("Tahoma"));
    // A size in pixels, unlike one in points, does not change with the screen's logical DPI.
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

TClt_DM1::TClt_DM1(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("Clt_DM1"));
    setUpStyles();
    setUpImages();
    DefineConnectionPools();
    setUpUpgrader();
    frxReport1.setDataSet(QStringLiteral("frxDBDataset1"), &FDM_PrintData1);
    frxReport1.setDataSet(QStringLiteral("frxDBDataset2"), &FDM_PrintData2);
    DataModuleCreate();
}

void TClt_DM1::DataModuleCreate()
{
    AddReportFunctions(frxReport1);
}

namespace {

double numberArgument(const QVariantList &args, int i)
{
    // A missing argument counts as 0, so a report that passes too few gets a result instead of an
    // out-of-range access.
    double d = 0;
    if (i < args.size())
        ReportNumber(NormalizeReportValue(args.at(i)), &d);
    return d;
}

} // namespace

void AddReportFunctions(ReportEngine &report)
{
    struct Declared {
        const char *name, *declaration, *category, *description;
    };
    // Each name here needs a matching branch in ReportUserFunction, which compares in upper case;
    // a name without one would be offered to reports but return an invalid QVariant.
    static const Declared functions[] = {
        {"AmtToCN", "function AmtToCN(dAmt: Double): String;", "小写金额转大写",
         "小写金额转大写的函数"},
        {"NumToCN", "function NumToCN(sTmp: String): String;", "数字转大写", "数字转大写的函数"},
        {"AmtToNum", "function AmtToNum(iFlag: Integer,dMoney: Double): String;", "金额转数字",
         "金额转数字的函数"},
    };
    for (const Declared &d : functions) {
        const QString name = QString::fromUtf8(d.name);
        // The name is captured by value because the function object is called after this loop and
        // its local variables are gone.
        report.addFunction({name, QString::fromUtf8(d.declaration), QString::fromUtf8(d.category),
                            QString::fromUtf8(d.description), [name](const QVariantList &args) {
                                return ReportUserFunction(name, args);
                            }});
    }
}

QVariant ReportUserFunction(const QString &methodName, const QVariantList &params)
{
    // Upper-casing makes the lookup ignore case, so "AmtToCN" and "amttocn" reach the same branch.
    const QString name = methodName.toUpper();
    if (name == QLatin1String("AMTTOCN"))
        return AmtToCN(numberArgument(params, 0));
    if (name == QLatin1String("NUMTOCN"))
        return NumToCN(params.isEmpty() ? QString() : ReportPlainText(NormalizeReportValue(params.at(0))));
    // Rounded to the nearest whole number, then limited before the cast, since converting a double
    // outside the range of int is undefined. A flag of 2.6 becomes 3, and 5e9 becomes 1000000.
    if (name == QLatin1String("AMTTONUM"))
        return AmtToNum(int(std::clamp(std::round(numberArgument(params, 0)), -1e6, 1e6)),
                        numberArgument(params, 1));
    return QVariant();
}

QVariant TClt_DM1::frxReport1UserFunction(const QString &methodName,
                                          const QVariantList &params) const
{
    return ReportUserFunction(methodName, params);
}

TClt_DM1::~TClt_DM1() = default;

void TClt_DM1::setUpUpgrader()
{
    // Read once, so that the setup and info addresses are built from the same base.
    const QString base = UpdateBaseAddress();
    AutoUpgrader1.VersionNumber = 8;
    AutoUpgrader1.UpdateFileURLs = {UpdateSetupAddress(base)};
    AutoUpgrader1.InfoFileURL = UpdateInfoAddress(base);
}

void TClt_DM1::DefineConnectionPools()
{
    // Registration comes before the first resume; ReopenConnectionPools only does the second step.
    RegisterProgramConnections();
    ResumeConnections();
}

bool TClt_DM1::CloseConnectionPools(int timeoutMs)
{
    return SuspendConnections(timeoutMs);
}

void TClt_DM1::ReopenConnectionPools()
{
    ResumeConnections();
}

void TClt_DM1::setUpStyles()
{
    auto style = [](QColor background, QColor text, bool bold) {
        GridStyle s;
        s.background = background;
        s.textColor = text;
        s.bold = bold;
        return s;
    };
    Style_Content = style(InfoBackground, WindowText, false);
    // QColor() is an invalid colour, not black or white: such a style names no background of its
    // own.
    Style_ContentEven = style(QColor(), WindowText, false);
    Style_ContentOdd = style(InfoBackground, WindowText, false);
    Style_Content_ReadOnly = style(QColor(), QColor(0x80, 0x80, 0x80), false);
    Style_Header = style(QColor(), WindowText, false);
    Style_Indicator = style(ButtonHighlight, WindowText, true);
    Style_Selection = style(QColor(0xFF, 0xFF, 0x00), QColor(0x80, 0x00, 0x00), true);
    Style_Footer = style(WindowColour, QColor(0xFF, 0x00, 0x00), true);
    Style_Group = style(WindowColour, QColor(0x00, 0x00, 0xFF), true);
    Style_GroupSummary = style(QColor(0xFF, 0xFF, 0x80), QColor(0xFF, 0x00, 0xFF), true);
}

void TClt_DM1::setUpImages()
{
    // Document state: an amber dot (pending), a green tick (audited), a grey cross (void).
    {
        // An image's position in the list is its number, so the order of these blocks matters:
        // pending is 0, audited 1, void 2. A new state must not be inserted between them.
        QImage pending = blankImage(16);
        QPainter p(&pending);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xA0, 0x00));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        // Painting ends before the list takes the image, because a QImage with an active painter
        // is copied in full instead of shared.
        p.end();
        cxImgs_BillStatus << pending;
    }
    {
        QImage audited = blankImage(16);
        QPainter p(&audited);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x20, 0x9A, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
        p.end();
        cxImgs_BillStatus << audited;
    }
    {
        QImage voided = blankImage(16);
        QPainter p(&voided);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        p.end();
        cxImgs_BillStatus << voided;
    }
    // 3 to 8 unused, so that a receipt is 9 and a payment 10.
    while (cxImgs_BillStatus.size() < 9)
        cxImgs_BillStatus << blankImage(16);
    // Receipt and payment: a green arrow down into a tray (money in), a red arrow up out of it.
    for (int paid = 0; paid < 2; ++paid) {
        // The first pass (paid = 0) appends the receipt at 9, the second the payment at 10. Tray
        // and shaft are the same for both; only the colour and the end that carries the arrowhead
        // differ, y = 10 for money in and y = 2 for money out.
        QImage arrow = blankImage(16);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = paid ? QColor(0xD0, 0x30, 0x30) : QColor(0x20, 0x9A, 0x20);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 10), QPointF(2.5, 13.5), QPointF(13.5, 13.5), QPointF(13.5, 10)}));
        p.drawLine(QPointF(8, 2), QPointF(8, 10));
        if (paid)
            p.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(8, 2), QPointF(11, 5)}));
        else
            p.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(8, 10), QPointF(11, 7)}));
        p.end();
        cxImgs_BillStatus << arrow;
    }
    // Print count: an empty sheet (not printed), a sheet with lines (printed).
    for (int printed = 0; printed < 2; ++printed) {
        // These are 24 pixels wide, not 16, and go into a list of their own, where 0 is not
        // printed and 1 is printed.
        QImage sheet = blankImage(24);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3.5, 13, 17));
        if (printed) {
            p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1.5));
            // Gives three lines, at y = 8, 12 and 16, inside the sheet, which runs from 3.5 to
            // 20.5.
            for (int y = 8; y <= 16; y += 4)
                p.drawLine(QPointF(8, y), QPointF(16, y));
        }
        p.end();
        cxImgs_PrintStatus << sheet;
    }
}
