// The report template: page, default font and bands with their objects, kept as our own JSON
// file format (UTF-8, a format name and a version). Sizes and positions are millimetres, font
// sizes points. Keys and object kinds this model does not know are kept as they were read and
// written back unchanged, so a newer template survives a load and a save here.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

struct ReportFontSpec
{
    QString family = QStringLiteral("宋体");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFontSpec &) const = default;
};

struct ReportBorderSide
{
    double width = 0; // mm; 0 draws nothing
    QColor color = Qt::black;
    bool operator==(const ReportBorderSide &) const = default;
};

enum class ReportHAlign { Left, Center, Right, Justify };
enum class ReportVAlign { Top, Center, Bottom };
enum class ReportDash { Solid, Dash, Dot, DashDot, DashDotDot };
// How a text object shows its values: a number format in the grids' syntax, or a date format
// (Qt's date-time pattern letters) for values that read as a stored date or time text.
enum class ReportFormatKind { None, Number, Date };
// How a picture fills its rectangle.
enum class ReportPictureFit { Stretch, Proportional, Center };
enum class ReportBarcodeKind { Code128, Ean13, Code39, QrCode };

struct ReportObject
{
    enum class Kind { Text, Line, Rect, Picture, CheckBox, RichText, Barcode, Unknown };
    Kind kind = Kind::Text;
    QString name;
    QRectF rect;            // all but lines: position within the band and size
    QPointF p1, p2;         // line: end points within the band
    // Text; rich text (Qt's rich-text subset); check box: the expression that ticks it; bar
    // code: its data
    QString text;
    std::optional<ReportFontSpec> font; // empty: the template's default font
    QColor textColor = Qt::black;
    QColor fill;            // invalid: no fill
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = false;
    bool canGrow = false;
    ReportBorderSide borders[4]; // left, top, right, bottom
    bool visible = true;
    ReportFormatKind formatKind = ReportFormatKind::None;
    QString format;
    bool hideZeros = false;
    bool expressionsOff = false;
    // Line, rectangle and the check box's frame
    double lineWidth = 0.2; // mm
    QColor lineColor = Qt::black;
    ReportDash dash = ReportDash::Solid;
    // Picture: the image file's bytes, kept inside the template
    QByteArray imageData;
    ReportPictureFit pictureFit = ReportPictureFit::Proportional;
    // Bar code
    ReportBarcodeKind barcodeKind = ReportBarcodeKind::Code128;
    bool barcodeText = true; // the readable text under linear codes
    // Keys of the file this model does not know; for an unknown kind, the whole object.
    QJsonObject extra;

    bool operator==(const ReportObject &) const = default;
};

enum class ReportBandKind {
    ReportTitle,
    PageHeader,
    PageFooter,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Summary,
    Unknown,
};

struct ReportBand
{
    ReportBandKind kind = ReportBandKind::MasterData;
    QString name;
    double height = 0; // mm
    QString dataSet;   // data bands: the data set's name
    QString condition; // group header: the expression that keys the group
    bool repeatOnNewPage = false; // group header: printed again on a page that continues it
    QList<ReportObject> objects;
    QJsonObject extra; // as for objects
    bool operator==(const ReportBand &) const = default;
};

enum class ReportPaper { A4, A5, B5, Letter, Custom };

struct ReportPage
{
    ReportPaper paper = ReportPaper::A4;
    double width = 210;  // mm, portrait
    double height = 297; // mm, portrait
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QJsonObject extra;
    // The sheet as printed, orientation applied.
    double sheetWidth() const { return landscape ? height : width; }
    double sheetHeight() const { return landscape ? width : height; }
    bool operator==(const ReportPage &) const = default;
};

class ReportTemplate
{
public:
    static constexpr const char *FormatName = "TervolaReport";
    static constexpr int FormatVersion = 1;

    ReportPage page;
    ReportFontSpec font; // the default font of text objects
    QList<ReportBand> bands;
    QJsonObject extra;

    bool operator==(const ReportTemplate &other) const
    {
        return page == other.page && font == other.font && bands == other.bands
               && extra == other.extra;
    }

    // Whether the last load read a template, and why not. A template made in code counts as
    // loaded.
    bool loaded() const { return m_loaded; }
    QString loadError() const { return m_loadError; }

    // Reads a file. A missing, empty, unreadable or foreign file gives an empty template that
    // says it did not load and why.
    static ReportTemplate loadFile(const QString &path);
    static ReportTemplate fromJson(const QByteArray &json);
    QByteArray toJson() const;
    // Writes the whole file or nothing; false with the reason.
    bool saveFile(const QString &path, QString *error = nullptr) const;

    // The first text object of that name (letter case ignored), or null.
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;
    // The first band of a kind, or null.
    const ReportBand *findBand(ReportBandKind kind) const;

    // Standard sheet sizes in mm, portrait; Custom gives an empty size.
    static QSizeF paperSize(ReportPaper paper);

private:
    static ReportTemplate failed(const QString &why);
    bool m_loaded = true;
    QString m_loadError;
};
