/*
 * Converts report templates between their JSON file format and the in-memory model, and looks up
 * objects and bands in a loaded one. Loading goes from loadFile to fromJson, which hands each band
 * to bandOf and each of its objects to objectOf; toJson mirrors this through bandJson and
 * objectJson. The readers take the keys they know out of a copy of the JSON and keep the rest in
 * `extra`, and the writers start from `extra` and lay the known keys over it, so unknown settings
 * survive a load and save. A key therefore has to be handled on both sides: one that is taken but
 * not written back is lost at the next save. Damaged values are replaced or clamped one by one,
 * while a wrong format, version or JSON syntax refuses the file.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/FileWrites.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Out-of-range numbers in a hand-edited or damaged file are brought back into a range the
// preparation can work with, rather than refusing the whole template.
constexpr double MaxMm = 10000;

// A value that is missing or not a number gives the fallback, which is returned unclamped; a
// number out of range gives the nearest bound. With the range 1 to 400 a size of 1000 becomes 400,
// while the text "12" gives the fallback. `lo` must not exceed `hi`, as std::clamp requires.
double clampNum(const QJsonValue &v, double fallback, double lo, double hi)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // std::clamp would pass a NaN through unchanged, since comparisons with it are false.
    if (!std::isfinite(d))
        return fallback;
    return std::clamp(d, lo, hi);
}

// One table serves both directions, enumOf for reading and nameOf for writing, so the two cannot
// drift apart.
template <typename E>
using NameTable = std::initializer_list<std::pair<E, const char *>>;

// Matches without regard to case. A missing key or a value that is not text reads as an empty
// string, matches no entry and gives the fallback. An unknown name is not kept: a dash of "wavy"
// loads as Solid and is saved as "solid". Only the type of a band or an object is treated
// differently, through its Unknown kind.
template <typename E>
E enumOf(const QJsonValue &v, NameTable<E> table, E fallback)
{
    const QString s = v.toString();
    for (const auto &[e, name] : table)
        if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return e;
    return fallback;
}

// Returns an empty string for a value the table lacks. The Unknown kinds are in no table, so
// bandJson and objectJson return before they get here with one.
template <typename E>
QString nameOf(E e, NameTable<E> table)
{
    for (const auto &[value, name] : table)
        if (value == e)
            return QLatin1String(name);
    return QString();
}

// The names in these tables are part of the file format. Renaming one makes existing files fall
// back to the default, or turns their bands and objects into Unknown ones. A new enum value needs
// an entry here, or it is written as an empty name.
const NameTable<ReportPaper> PaperNames = {{ReportPaper::A4, "A4"},
                                           {ReportPaper::A5, "A5"},
                                           {ReportPaper::B5, "B5"},
                                           {ReportPaper::Letter, "Letter"},
                                           {ReportPaper::Custom, "Custom"}};
const NameTable<ReportBandKind> BandNames = {{ReportBandKind::ReportTitle, "reportTitle"},
                                             {ReportBandKind::PageHeader, "pageHeader"},
                                             {ReportBandKind::PageFooter, "pageFooter"},
                                             {ReportBandKind::ColumnHeader, "columnHeader"},
                                             {ReportBandKind::MasterData, "masterData"},
                                             {ReportBandKind::DetailData, "detailData"},
                                             {ReportBandKind::GroupHeader, "groupHeader"},
                                             {ReportBandKind::GroupFooter, "groupFooter"},
                                             {ReportBandKind::Summary, "summary"}};
const NameTable<ReportObject::Kind> ObjectNames = {{ReportObject::Kind::Text, "text"},
                                                   {ReportObject::Kind::Line, "line"},
                                                   {ReportObject::Kind::Rect, "rect"},
                                                   {ReportObject::Kind::Picture, "picture"},
                                                   {ReportObject::Kind::CheckBox, "checkBox"},
                                                   {ReportObject::Kind::RichText, "richText"},
                                                   {ReportObject::Kind::Barcode, "barcode"}};
const NameTable<ReportPictureFit> FitNames = {{ReportPictureFit::Stretch, "stretch"},
                                              {ReportPictureFit::Proportional, "proportional"},
                                              {ReportPictureFit::Center, "center"}};
const NameTable<ReportBarcodeKind> SymbologyNames = {{ReportBarcodeKind::Code128, "code128"},
                                                     {ReportBarcodeKind::Ean13, "ean13"},
                                                     {ReportBarcodeKind::Code39, "code39"},
                                                     {ReportBarcodeKind::QrCode, "qrcode"}};
const NameTable<ReportHAlign> HAlignNames = {{ReportHAlign::Left, "left"},
                                             {ReportHAlign::Center, "center"},
                                             {ReportHAlign::Right, "right"},
                                             {ReportHAlign::Justify, "justify"}};
const NameTable<ReportVAlign> VAlignNames = {{ReportVAlign::Top, "top"},
                                             {ReportVAlign::Center, "center"},
                                             {ReportVAlign::Bottom, "bottom"}};
const NameTable<ReportDash> DashNames = {{ReportDash::Solid, "solid"},
                                         {ReportDash::Dash, "dash"},
                                         {ReportDash::Dot, "dot"},
                                         {ReportDash::DashDot, "dashDot"},
                                         {ReportDash::DashDotDot, "dashDotDot"}};
const NameTable<ReportFormatKind> FormatKindNames = {{ReportFormatKind::None, "none"},
                                                     {ReportFormatKind::Number, "number"},
                                                     {ReportFormatKind::Date, "date"}};
// The order is that of the indexes of ReportObject::borders, which readBorders and bordersJson
// both rely on.
const char *const SideNames[4] = {"left", "top", "right", "bottom"};

// Known keys are taken out of `extra`, so that only what this model does not know stays there.
QJsonValue take(QJsonObject &o, const char *key)
{
    const QString k = QLatin1String(key);
    // A missing key gives an undefined value, which the converters turn into their fallback, so
    // callers need not test for presence.
    const QJsonValue v = o.value(k);
    o.remove(k);
    return v;
}

// Tells three cases apart: a value that is not text or cannot be parsed gives the fallback, while
// an empty string is a deliberate "no colour" and gives an invalid QColor. Without the middle case
// a text saved with no colour would come back black.
QColor colorOf(const QJsonValue &v, const QColor &fallback)
{
    if (!v.isString())
        return fallback;
    const QString s = v.toString();
    if (s.isEmpty())
        return QColor();
    const QColor c = QColor::fromString(s);
    return c.isValid() ? c : fallback;
}

// The counterpart of colorOf: an invalid colour becomes an empty string. Alpha is written only
// when it is needed, and then in front: opaque red is "#ff0000", red with alpha 128 is
// "#80ff0000".
QString colorName(const QColor &c)
{
    if (!c.isValid())
        return QString();
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// A missing or unusable family or size keeps the default of ReportFontSpec, while a missing style
// flag means false.
ReportFontSpec fontOf(const QJsonObject &o)
{
    ReportFontSpec f;
    if (o.value(QLatin1String("family")).isString())
        f.family = o.value(QLatin1String("family")).toString();
    f.size = clampNum(o.value(QLatin1String("size")), f.size, 1, 400);
    f.bold = o.value(QLatin1String("bold")).toBool();
    f.italic = o.value(QLatin1String("italic")).toBool();
    f.underline = o.value(QLatin1String("underline")).toBool();
    return f;
}

QJsonObject fontJson(const ReportFontSpec &f)
{
    return QJsonObject{{QLatin1String("family"), f.family},
                       {QLatin1String("size"), f.size},
                       {QLatin1String("bold"), f.bold},
                       {QLatin1String("italic"), f.italic},
                       {QLatin1String("underline"), f.underline}};
}

// For positions, which may be negative. Values beyond 10000 mm either way are cut to that limit.
double mm(const QJsonValue &v, double fallback = 0)
{
    return clampNum(v, fallback, -MaxMm, MaxMm);
}

// For extents: a negative one becomes 0, not the fallback.
double size(const QJsonValue &v, double fallback = 0)
{
    return clampNum(v, fallback, 0, MaxMm);
}

// Which keys an object kind reads and writes besides its position.
bool hasTextKeys(ReportObject::Kind k)
{
    // objectOf and objectJson both ask these two functions, so a kind added here is read and
    // written alike.
    return k == ReportObject::Kind::Text || k == ReportObject::Kind::RichText;
}
bool hasLineKeys(ReportObject::Kind k)
{
    // A check box shares the line's width and colour but not its dash, which both callers exclude
    // separately.
    return k == ReportObject::Kind::Line || k == ReportObject::Kind::Rect
           || k == ReportObject::Kind::CheckBox;
}

// A side that is missing gets width 0 and black, which counts as no border.
void readBorders(QJsonObject &o, ReportObject &obj)
{
    const QJsonObject borders = take(o, "borders").toObject();
    for (int i = 0; i < 4; ++i) {
        const QJsonObject side = borders.value(QLatin1String(SideNames[i])).toObject();
        obj.borders[i].width = clampNum(side.value(QLatin1String("width")), 0, 0, 50);
        obj.borders[i].color = colorOf(side.value(QLatin1String("color")), Qt::black);
    }
}

QJsonObject bordersJson(const ReportObject &obj)
{
    QJsonObject borders;
    // Sides of width 0 are left out, since readBorders restores them as absent. Their colour is
    // not kept: a lone left border gives an object with just a "left" entry.
    for (int i = 0; i < 4; ++i)
        if (obj.borders[i].width > 0)
            borders.insert(QLatin1String(SideNames[i]),
                           QJsonObject{{QLatin1String("width"), obj.borders[i].width},
                                       {QLatin1String("color"), colorName(obj.borders[i].color)}});
    return borders;
}

// Works on a copy, from which each known key is taken; what is left at the end goes into `extra`.
// Only keys that the object's kind uses are taken, so a "dash" on a check box stays in `extra` and
// is written back untouched.
ReportObject objectOf(const QJsonObject &json)
{
    ReportObject obj;
    QJsonObject o = json;
    const QJsonValue type = o.value(QLatin1String("type"));
    obj.kind = enumOf(type, ObjectNames, ReportObject::Kind::Unknown);
    // An object of a type not in the table is kept whole, its type and name included, so that
    // objectJson can return it unchanged. The name is only a copy for the model; changing it or
    // another field has no effect on what is saved.
    if (obj.kind == ReportObject::Kind::Unknown) {
        obj.extra = json;
        obj.name = json.value(QLatin1String("name")).toString();
        return obj;
    }
    using K = ReportObject::Kind;
    take(o, "type");
    obj.name = take(o, "name").toString();
    // A line is stored by its two end points and may run in any direction; the other kinds have a
    // rectangle whose width and height cannot be negative.
    if (obj.kind == K::Line) {
        obj.p1 = QPointF(mm(take(o, "x1")), mm(take(o, "y1")));
        obj.p2 = QPointF(mm(take(o, "x2")), mm(take(o, "y2")));
    } else {
        obj.rect = QRectF(mm(take(o, "x")), mm(take(o, "y")), size(take(o, "width")),
                          size(take(o, "height")));
    }
    // Objects are visible unless the file says otherwise; toBool's argument covers a missing key.
    obj.visible = take(o, "visible").toBool(true);
    if (hasTextKeys(obj.kind) || obj.kind == K::CheckBox || obj.kind == K::Barcode)
        obj.text = take(o, "text").toString();
    if (hasTextKeys(obj.kind)) {
        // The font is optional. Without a font object in the file it stays unset, and objectJson
        // then writes no "font" key either, so an object without a font of its own stays that way.
        const QJsonValue font = take(o, "font");
        if (font.isObject())
            obj.font = fontOf(font.toObject());
        obj.textColor = colorOf(take(o, "color"), Qt::black);
        obj.fill = colorOf(take(o, "fill"), QColor());
        obj.hAlign = enumOf(take(o, "align"), HAlignNames, ReportHAlign::Left);
        obj.vAlign = enumOf(take(o, "valign"), VAlignNames, ReportVAlign::Top);
        obj.wordWrap = take(o, "wordWrap").toBool();
        obj.canGrow = take(o, "canGrow").toBool();
        readBorders(o, obj);
        // This "format" is an object with a kind and a pattern, unlike the "format" text at the
        // root that identifies the file.
        const QJsonObject format = take(o, "format").toObject();
        obj.formatKind = enumOf(format.value(QLatin1String("kind")), FormatKindNames,
                                ReportFormatKind::None);
        obj.format = format.value(QLatin1String("pattern")).toString();
        obj.hideZeros = take(o, "hideZeros").toBool();
    }
    // The file stores the positive sense and the model the negative one: a missing "expressions"
    // key means they are on, and "expressions": false sets expressionsOff to true. objectJson
    // inverts it back.
    if (hasTextKeys(obj.kind) || obj.kind == K::Barcode)
        obj.expressionsOff = !take(o, "expressions").toBool(true);
    if (hasLineKeys(obj.kind)) {
        obj.lineWidth = clampNum(take(o, "lineWidth"), 0.2, 0, 50);
        obj.lineColor = colorOf(take(o, "lineColor"), Qt::black);
        if (obj.kind != K::CheckBox)
            obj.dash = enumOf(take(o, "dash"), DashNames, ReportDash::Solid);
        // The text kinds have their "fill" taken above and a rectangle here. No kind passes
        // through both places, which matters because a second take would find the key gone and
        // reset the fill.
        if (obj.kind == K::Rect)
            obj.fill = colorOf(take(o, "fill"), QColor());
    }
    if (obj.kind == K::Picture) {
        // The picture is embedded as Base64 text and held decoded; objectJson encodes it again.
        obj.imageData = QByteArray::fromBase64(take(o, "image").toString().toLatin1());
        obj.pictureFit = enumOf(take(o, "fit"), FitNames, ReportPictureFit::Proportional);
        readBorders(o, obj);
    }
    if (obj.kind == K::Barcode) {
        obj.barcodeKind = enumOf(take(o, "symbology"), SymbologyNames, ReportBarcodeKind::Code128);
        obj.barcodeText = take(o, "showText").toBool(true);
    }
    // Has to come after the last take, or known keys would stay in `extra` as well.
    obj.extra = o;
    return obj;
}

// Starts from `extra`, so where a key is in both, the model's value replaces the kept one. The
// conditions on the kind have to match those in objectOf.
QJsonObject objectJson(const ReportObject &obj)
{
    if (obj.kind == ReportObject::Kind::Unknown)
        return obj.extra;
    using K = ReportObject::Kind;
    QJsonObject o = obj.extra;
    o.insert(QLatin1String("type"), nameOf(obj.kind, ObjectNames));
    o.insert(QLatin1String("name"), obj.name);
    if (obj.kind == K::Line) {
        o.insert(QLatin1String("x1"), obj.p1.x());
        o.insert(QLatin1String("y1"), obj.p1.y());
        o.insert(QLatin1String("x2"), obj.p2.x());
        o.insert(QLatin1String("y2"), obj.p2.y());
    } else {
        o.insert(QLatin1String("x"), obj.rect.x());
        o.insert(QLatin1String("y"), obj.rect.y());
        o.insert(QLatin1String("width"), obj.rect.width());
        o.insert(QLatin1String("height"), obj.rect.height());
    }
    o.insert(QLatin1String("visible"), obj.visible);
    if (hasTextKeys(obj.kind) || obj.kind == K::CheckBox || obj.kind == K::Barcode)
        o.insert(QLatin1String("text"), obj.text);
    if (hasTextKeys(obj.kind)) {
        // An unset font is left out instead of being written with default values, which would turn
        // it into a font of the object's own at the next load.
        if (obj.font)
            o.insert(QLatin1String("font"), fontJson(*obj.font));
        o.insert(QLatin1String("color"), colorName(obj.textColor));
        // No fill is written as an empty string, which colorOf reads back as none.
        o.insert(QLatin1String("fill"), colorName(obj.fill));
        o.insert(QLatin1String("align"), nameOf(obj.hAlign, HAlignNames));
        o.insert(QLatin1String("valign"), nameOf(obj.vAlign, VAlignNames));
        o.insert(QLatin1String("wordWrap"), obj.wordWrap);
        o.insert(QLatin1String("canGrow"), obj.canGrow);
        o.insert(QLatin1String("borders"), bordersJson(obj));
        o.insert(QLatin1String("format"),
                 QJsonObject{{QLatin1String("kind"), nameOf(obj.formatKind, FormatKindNames)},
                             {QLatin1String("pattern"), obj.format}});
        o.insert(QLatin1String("hideZeros"), obj.hideZeros);
    }
    if (hasTextKeys(obj.kind) || obj.kind == K::Barcode)
        o.insert(QLatin1String("expressions"), !obj.expressionsOff);
    if (hasLineKeys(obj.kind)) {
        o.insert(QLatin1String("lineWidth"), obj.lineWidth);
        o.insert(QLatin1String("lineColor"), colorName(obj.lineColor));
        if (obj.kind != K::CheckBox)
            o.insert(QLatin1String("dash"), nameOf(obj.dash, DashNames));
        if (obj.kind == K::Rect)
            o.insert(QLatin1String("fill"), colorName(obj.fill));
    }
    if (obj.kind == K::Picture) {
        o.insert(QLatin1String("image"), QString::fromLatin1(obj.imageData.toBase64()));
        o.insert(QLatin1String("fit"), nameOf(obj.pictureFit, FitNames));
        o.insert(QLatin1String("borders"), bordersJson(obj));
    }
    if (obj.kind == K::Barcode) {
        o.insert(QLatin1String("symbology"), nameOf(obj.barcodeKind, SymbologyNames));
        o.insert(QLatin1String("showText"), obj.barcodeText);
    }
    return o;
}

// Mirrors objectOf one level up. A band of unknown type keeps its entire JSON, objects included,
// in `extra`; its `objects` list stays empty, so findObject does not look into it.
ReportBand bandOf(const QJsonObject &json)
{
    ReportBand band;
    QJsonObject o = json;
    band.kind = enumOf(o.value(QLatin1String("type")), BandNames, ReportBandKind::Unknown);
    if (band.kind == ReportBandKind::Unknown) {
        band.extra = json;
        return band;
    }
    take(o, "type");
    band.name = take(o, "name").toString();
    band.height = size(take(o, "height"));
    // The data set, condition and repeat flag are taken for every known band kind, while bandJson
    // writes them only for the kinds that use them. A "condition" on a page header is therefore
    // not written back.
    band.dataSet = take(o, "dataSet").toString();
    band.condition = take(o, "condition").toString();
    band.repeatOnNewPage = take(o, "repeatOnNewPage").toBool();
    // The order of the array is kept. An entry that is not a JSON object reads as an empty one and
    // becomes an Unknown object, which is saved as {}.
    for (const QJsonValue &v : take(o, "objects").toArray())
        band.objects.append(objectOf(v.toObject()));
    band.extra = o;
    return band;
}

QJsonObject bandJson(const ReportBand &band)
{
    if (band.kind == ReportBandKind::Unknown)
        return band.extra;
    QJsonObject o = band.extra;
    o.insert(QLatin1String("type"), nameOf(band.kind, BandNames));
    o.insert(QLatin1String("name"), band.name);
    o.insert(QLatin1String("height"), band.height);
    // Only these two kinds are written with a data set; the group settings below belong to the
    // group header alone, not to its footer.
    if (band.kind == ReportBandKind::MasterData || band.kind == ReportBandKind::DetailData)
        o.insert(QLatin1String("dataSet"), band.dataSet);
    if (band.kind == ReportBandKind::GroupHeader) {
        o.insert(QLatin1String("condition"), band.condition);
        o.insert(QLatin1String("repeatOnNewPage"), band.repeatOnNewPage);
    }
    QJsonArray objects;
    for (const ReportObject &obj : band.objects)
        objects.append(objectJson(obj));
    o.insert(QLatin1String("objects"), objects);
    return o;
}

} // namespace

// Sizes are in millimetres, upright, width first. Custom gives a default QSizeF, whose isEmpty()
// is true; fromJson uses this to tell a custom sheet from a standard one, so a new standard paper
// needs its own case here.
QSizeF ReportTemplate::paperSize(ReportPaper paper)
{
    switch (paper) {
    case ReportPaper::A4: return {210, 297};
    case ReportPaper::A5: return {148, 210};
    case ReportPaper::B5: return {176, 250};
    case ReportPaper::Letter: return {215.9, 279.4};
    case ReportPaper::Custom: break;
    }
    return {};
}

// Failure is reported through the returned template, not by an exception: m_loaded is false and
// m_loadError holds the text for the user. The page, bands and font are then merely defaults.
ReportTemplate ReportTemplate::failed(const QString &why)
{
    ReportTemplate t;
    t.m_loaded = false;
    t.m_loadError = why;
    return t;
}

ReportTemplate ReportTemplate::loadFile(const QString &path)
{
    QFile file(path);
    // Asked separately so that a missing file gets its own message; other reasons for failing to
    // open, such as denied access, come from errorString().
    if (!file.exists())
        return failed(QStringLiteral("模板文件不存在：") + path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("模板文件无法读取：") + file.errorString());
    return fromJson(file.readAll());
}

// Only the checks up to the version can refuse a template. Past them, each value has a fallback or
// a limit, so a damaged setting costs that setting and not the file.
ReportTemplate ReportTemplate::fromJson(const QByteArray &json)
{
    if (json.trimmed().isEmpty())
        return failed(QStringLiteral("模板文件是空的。"));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return failed(QStringLiteral("模板文件不是本程序的报表格式。"));
    QJsonObject root = doc.object();
    // The marker is compared exactly, case included, unlike the names in the tables.
    if (take(root, "format").toString() != QLatin1String(FormatName))
        return failed(QStringLiteral("模板文件不是本程序的报表格式。"));
    const QJsonValue version = take(root, "version");
    // A file with a version above FormatVersion is refused rather than read in part. toJson writes
    // the current FormatVersion, whatever version was loaded.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() > FormatVersion)
        return failed(QStringLiteral("模板文件的版本无法识别。"));

    ReportTemplate t;
    QJsonObject page = take(root, "page").toObject();
    t.page.paper = enumOf(take(page, "paper"), PaperNames, ReportPaper::A4);
    // Empty for custom paper only, and so the switch between the file's size and the standard one
    // in the next two assignments.
    const QSizeF standard = paperSize(t.page.paper);
    // A standard sheet keeps its own size whatever the file says; a custom one needs a size
    // large enough to print on.
    t.page.width = standard.isEmpty() ? clampNum(take(page, "width"), 210, 10, MaxMm)
                                      : (take(page, "width"), standard.width());
    // The comma operator takes the key out, drops its value and yields the standard height; the
    // width above works the same way. Without the take, a stale size would stay in page.extra. An
    // A4 page with a height of 500 in the file is 297 mm high after loading.
    t.page.height = standard.isEmpty() ? clampNum(take(page, "height"), 297, 10, MaxMm)
                                       : (take(page, "height"), standard.height());
    // Anything but the exact text "landscape" counts as portrait. The width and height are not
    // swapped here.
    t.page.landscape = take(page, "orientation").toString() == QLatin1String("landscape");
    QJsonObject margins = take(page, "margins").toObject();
    // Computed after the size and orientation are set, because the limits come from the page's own
    // sheet size. On a sheet 210 mm wide maxH is 210 / 2 - 1 = 104, so a given margin of 150 is
    // cut to 104, and two such margins still leave 2 mm between them.
    const double maxH = t.page.sheetWidth() / 2 - 1, maxV = t.page.sheetHeight() / 2 - 1;
    t.page.marginLeft = clampNum(take(margins, "left"), 10, 0, maxH);
    t.page.marginTop = clampNum(take(margins, "top"), 10, 0, maxV);
    t.page.marginRight = clampNum(take(margins, "right"), 10, 0, maxH);
    t.page.marginBottom = clampNum(take(margins, "bottom"), 10, 0, maxV);
    if (!margins.isEmpty())
        page.insert(QLatin1String("margins"), margins); // keep unknown margin keys
    // Has to follow the takes above, and the insertion of leftover margins, so that page.extra
    // holds just what the model does not know.
    t.page.extra = page;
    const QJsonValue font = take(root, "font");
    if (font.isObject())
        t.font = fontOf(font.toObject());
    // Bands keep their order in the file; unknown ones hold their place among the others.
    for (const QJsonValue &v : take(root, "bands").toArray())
        t.bands.append(bandOf(v.toObject()));
    t.extra = root;
    return t;
}

// Lays the model over the kept unknown keys at the root, the page and the margins, as bandJson and
// objectJson do below them. QJsonObject sorts its keys, so the order of the insert calls does not
// show in the file.
QByteArray ReportTemplate::toJson() const
{
    QJsonObject root = extra;
    root.insert(QLatin1String("format"), QLatin1String(FormatName));
    root.insert(QLatin1String("version"), FormatVersion);
    QJsonObject p = page.extra;
    // Picks up the unknown margin keys that fromJson put back into page.extra; if there were none
    // this is an empty object.
    QJsonObject margins = p.value(QLatin1String("margins")).toObject();
    margins.insert(QLatin1String("left"), page.marginLeft);
    margins.insert(QLatin1String("top"), page.marginTop);
    margins.insert(QLatin1String("right"), page.marginRight);
    margins.insert(QLatin1String("bottom"), page.marginBottom);
    p.insert(QLatin1String("paper"), nameOf(page.paper, PaperNames));
    // Written for standard paper too, although fromJson ignores the size unless the paper is
    // custom.
    p.insert(QLatin1String("width"), page.width);
    p.insert(QLatin1String("height"), page.height);
    p.insert(QLatin1String("orientation"),
             page.landscape ? QLatin1String("landscape") : QLatin1String("portrait"));
    p.insert(QLatin1String("margins"), margins);
    root.insert(QLatin1String("page"), p);
    // The template's font is always written, whereas an object's font is written only if it is
    // set.
    root.insert(QLatin1String("font"), fontJson(font));
    QJsonArray bandArray;
    for (const ReportBand &band : bands)
        bandArray.append(bandJson(band));
    root.insert(QLatin1String("bands"), bandArray);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// WriteFileReplacing returns an empty string for success and the reason otherwise. `error` may be
// null and is left untouched on success, so callers should go by the return value.
bool ReportTemplate::saveFile(const QString &path, QString *error) const
{
    const QString failure = WriteFileReplacing(path, toJson());
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

// Finds plain text objects only; rich texts, pictures and the other kinds are passed over even
// when their name matches. Case is ignored, and with duplicate names the first in band order wins.
// The pointer leads into the template's own lists, so adding or removing bands or objects can
// invalidate it; null means no match.
ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (ReportBand &band : bands)
        for (ReportObject &obj : band.objects)
            if (obj.kind == ReportObject::Kind::Text
                && obj.name.compare(name, Qt::CaseInsensitive) == 0)
                return &obj;
    return nullptr;
}

const ReportObject *ReportTemplate::findObject(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->findObject(name);
}

// Returns the first band of the kind, so further ones, such as a second masterData band, have to
// be found by going through `bands`. The pointer is null if there is none, and is valid only as
// long as the list is unchanged.
const ReportBand *ReportTemplate::findBand(ReportBandKind kind) const
{
    for (const ReportBand &band : bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}
