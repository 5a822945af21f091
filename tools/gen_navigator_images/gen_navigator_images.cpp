// Draws the welcome page's command icons and flow arrows into the folder given.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

struct Icon {
    const char *file;
    const char16_t *glyph;
    QRgb top;
    QRgb bottom;
};

// Each entry gives one file, named by its stem plus ".ico", so stems must differ or a later icon
// overwrites an earlier one. Colours are 0xAARRGGBB.
const Icon Icons[] = {
    {"cpml", u"产", 0xff4f9be8, 0xff2667b8}, {"khml", u"客", 0xff3fb58a, 0xff1f8060},
    {"wxml", u"协", 0xfff0a040, 0xffc86f12}, {"ywkd", u"单", 0xff5b8ff0, 0xff2c5cc0},
    {"ywsk", u"收", 0xffe86a5a, 0xffb83828}, {"ywcx", u"查", 0xff5aa8d8, 0xff2a78a8},
    {"wxkd", u"外", 0xfff2b33d, 0xffc6840e}, {"ywdzmx", u"账", 0xff9c6ade, 0xff6a3cae},
    {"xtsz", u"设", 0xff7d8a99, 0xff4d5866}, {"wdsz", u"我", 0xff36b0b8, 0xff16808a},
    {"dypz", u"印", 0xff8a9f3a, 0xff5e7212},
};

bool SaveIcon(const QString &path, const Icon &icon)
{
    // A new QImage holds undefined pixels, so it is cleared before painting.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 48);
    fill.setColorAt(0, QColor::fromRgba(icon.top));
    fill.setColorAt(1, QColor::fromRgba(icon.bottom));
    QPainterPath box;
    // The 2 pixel margin leaves room for the outline: half of its 1.5 width, 0.75, falls outside
    // the box.
    box.addRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
    p.fillPath(box, fill);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
    p.drawPath(box);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // A size in pixels keeps the glyph the same whatever the screen's resolution.
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 47), Qt::AlignCenter, QString::fromUtf16(icon.glyph));
    // Painting has to end before the image is written.
    p.end();
    QImageWriter writer(path, "ico");
    return writer.write(image);
}

// An arrow of the flow, pointing right, up or down.
bool SaveArrow(const QString &path, int angle)
{
    // Only 0 gets the wide 48 by 16 image; the upright arrows get 16 by 32.
    const bool across = angle == 0;
    QImage image(across ? 48 : 16, across ? 16 : 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(image.width() / 2.0, image.height() / 2.0);
    // With y running down, positive angles turn clockwise, so -90 points up and 90 down.
    p.rotate(angle);
    // One pixel stays free at each end: 24 - 23 across, 16 - 15 upright.
    const double half = across ? 23 : 15;
    QPainterPath arrow;
    arrow.moveTo(-half, -2);
    arrow.lineTo(half - 9, -2);
    arrow.lineTo(half - 9, -7);
    arrow.lineTo(half, 0);
    arrow.lineTo(half - 9, 7);
    arrow.lineTo(half - 9, 2);
    arrow.lineTo(-half, 2);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0x6f, 0x93, 0xc4));
    p.end();
    return image.save(path, "png");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_navigator_images FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    bool ok = true;
    // The save stands before `&& ok`, so it runs even after an earlier failure.
    for (const Icon &icon : Icons)
        ok = SaveIcon(dir.filePath(QLatin1String(icon.file) + QLatin1String(".ico")), icon) && ok;
    ok = SaveArrow(dir.filePath(QStringLiteral("b_arrow_right.png")), 0) && ok;
    ok = SaveArrow(dir.filePath(QStringLiteral("b_arrow_top.png")), -90) && ok;
    ok = SaveArrow(dir.filePath(QStringLiteral("b_arrow_bottom.png")), 90) && ok;
    return ok ? 0 : 1;
}
