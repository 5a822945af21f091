/*
 * Draws the banner picture, lays out a fixed-size dialog beneath it, and turns clicks on two of
 * its labels into opened web pages. The constructor builds all the widgets, but the notice and
 * version texts stay empty until showEvent fills them. Mouse releases on the value labels pass
 * through eventFilter, which hands the two link labels to openLink. The banner and address helpers
 * use no dialog state, so they can be called without a dialog.
 */
#include "shell/About.h"

#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shell/Clt_LoginUser.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>

namespace {

constexpr int BoxWidth = 534;
constexpr int BoxHeight = 355;
constexpr int BannerHeight = 190;

QLabel *LinkLabel(QWidget *parent, const char *name, const QString &hint)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(hint);
    label->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// The number is percent-encoded so that a character such as & or # stays inside the uin value
// instead of ending it.
QString MessengerChatAddress(const QString &number)
{
    return QStringLiteral("https://wpa.qq.com/msgrd?v=3&uin=%1&site=qq&menu=yes")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(number)));
}

QString AboutBannerTitle(const QString &title, const QFontMetrics &metrics, int width)
{
    static const QString Edition = QStringLiteral("标准版");
    // A title consisting of nothing but the edition is returned whole, since breaking it would
    // leave an empty first line.
    if (metrics.horizontalAdvance(title) <= width || !title.endsWith(Edition) || title.size() == Edition.size())
        return title;
    // The three edition characters move to the second line: a too wide "ABC标准版" becomes "ABC", a
    // line break, then "标准版".
    return title.left(title.size() - Edition.size()) + QLatin1Char('\n') + Edition;
}

QImage AboutBannerImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x12, 0x3a, 0x78));
    sky.setColorAt(1, QColor(0x2f, 0x8f, 0xd8));
    // A new QImage has undefined pixels, so this fill must cover the whole picture before anything
    // else is drawn.
    p.fillRect(image.rect(), sky);
    // Sheets of print work fanned out on the right.
    const QColor sheets[] = {QColor(0xff, 0xc8, 0x3d), QColor(0xf2, 0x5f, 0x5c), QColor(0xff, 0xff, 0xff)};
    for (int i = 0; i < 3; ++i) {
        // Saving and restoring keeps the moves and turns from adding up. For the 534 x 190 banner
        // the sheets are centred at x 424, 442 and 460, turned by -18, -4 and 10 degrees.
        p.save();
        p.translate(size.width() - 110 + i * 18, size.height() / 2 + 10);
        p.rotate(-18 + i * 14);
        p.setPen(Qt::NoPen);
        p.setBrush(sheets[i]);
        p.drawRoundedRect(QRectF(-34, -46, 68, 92), 5, 5);
        p.restore();
    }
    p.setPen(Qt::white);
    QFont title = p.font();
    // Pixel sizes, not points, keep the text in step with the fixed pixel rectangles below.
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    // The 180 pixels held back leave room for the sheets; a banner 534 wide gives the title 354.
    // The same width serves the measuring and the drawing, so the two must change together.
    const int titleWidth = size.width() - 180;
    p.drawText(QRect(28, 40, titleWidth, 70), Qt::AlignLeft | Qt::AlignVCenter,
               AboutBannerTitle(ProductTitle, QFontMetrics(title), titleWidth));
    QFont line = p.font();
    line.setPixelSize(14);
    line.setBold(false);
    p.setFont(line);
    p.drawText(QRect(28, 112, size.width() - 180, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("接单 · 外协 · 收付款 · 对账，一站管理"));
    return image;
}

TFrm_About::TFrm_About(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(QStringLiteral("关于我们..."));
    setFixedSize(BoxWidth, BoxHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, BoxWidth, BannerHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(AboutBannerImage(QSize(BoxWidth, BannerHeight))));

    auto *body = new QWidget(this);
    body->setGeometry(24, BannerHeight + 8, BoxWidth - 48, BoxHeight - BannerHeight - 16);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    LB_Notice = new QLabel(body);
    LB_Notice->setObjectName(QStringLiteral("LB_Notice"));
    LB_Notice->setWordWrap(true);
    QFont bold = LB_Notice->font();
    bold.setBold(true);
    LB_Notice->setFont(bold);
    grid->addWidget(LB_Notice, 0, 0, 1, 2);

    LB_Ver = new QLabel(body);
    LB_Ver->setObjectName(QStringLiteral("LB_Ver"));
    LB_Phone = new QLabel(MakerPhoneText, body);
    LB_Phone->setObjectName(QStringLiteral("LB_Phone"));
    LB_QQ = LinkLabel(body, "LB_QQ", QStringLiteral("点击联系我们"));
    LB_QQ->setText(MakerMessengerNumber);
    LB_OfficialURL = LinkLabel(body, "LB_OfficialURL", QStringLiteral("访问官方网站"));
    LB_OfficialURL->setText(WebSiteText);

    const std::pair<const char *, QLabel *> rows[] = {
        {"版本：", LB_Ver}, {"联系电话：", LB_Phone}, {"QQ：", LB_QQ}, {"官方网站：", LB_OfficialURL}};
    int row = 1;
    for (const auto &[caption, label] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), body), row, 0, Qt::AlignRight);
        grid->addWidget(label, row++, 1, Qt::AlignLeft);
        // The filter goes on all four value labels, though eventFilter acts on just the two links.
        label->installEventFilter(this);
    }
    grid->setColumnStretch(1, 1);
    // After the loop row is 5, an empty row that takes the spare height and keeps the texts
    // together at the top.
    grid->setRowStretch(row, 1);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrm_About::showEvent(QShowEvent *event)
{
    // Filled when the program shows it, not again when it is restored after a minimise.
    if (!event->spontaneous()) {
        LB_Notice->setText(NoticeLongText);
        LB_Ver->setText(LoginVersionText());
    }
    QDialog::showEvent(event);
}

bool TFrm_About::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must come first, because the cast is valid for mouse events alone.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LB_OfficialURL) {
            openLink(LB_OfficialURL, WebSiteText);
            return true;
        }
        if (watched == LB_QQ) {
            openLink(LB_QQ, MessengerChatAddress(LB_QQ->text()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_About::openLink(QLabel *label, const QString &address)
{
    // The clipboard gets the visible text, not the address: for LB_QQ that is the bare number,
    // still usable if no page opens.
    QGuiApplication::clipboard()->setText(label->text());
    // A browser that does not start is the desktop's to report.
    Prompts::openUrl(address);
}
