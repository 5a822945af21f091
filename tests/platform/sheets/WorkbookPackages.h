// Hand-made .xlsx packages for shapes the fixture tools do not write (kept out of the test's
// source: moc cannot read raw string literals that span lines).
#pragma once

#include "ZipFixtures.h"

#include <array>

// This is the transitional main namespace. OneSheetPackage puts it on its shared strings and its
// worksheet, while its workbook part spells the same URI out, so the two must stay equal.
// StrictPackage writes the strict URIs instead.
inline const QString Main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

// The list names no part, so a reader of these packages has to find the parts through the
// relationships alone.
inline QByteArray ContentTypes()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
}

// The three strings of an entry are Id, Type and Target, in that order. They go into the
// attributes unescaped, so they must hold no quotes, ampersands or angle brackets. The pointers
// are borrowed: the byte arrays behind them must live until the call returns.
inline QByteArray Rels(const QList<std::array<const char *, 3>> &rels)
{
    QByteArray out = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto &r : rels)
        out += QByteArray("<Relationship Id=\"") + r[0] + "\" Type=\"" + r[1] + "\" Target=\"" + r[2] + "\"/>";
    return out + "</Relationships>";
}

// A plain workbook of one sheet with the given sheetData content and shared strings.
inline ZipEntries OneSheetPackage(const QByteArray &sheetData, const QByteArray &sharedItems = QByteArray())
{
    const char *t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray ws = QByteArray(t) + "worksheet";
    const QByteArray sst = QByteArray(t) + "sharedStrings";
    const QByteArray doc = QByteArray(t) + "officeDocument";
    ZipEntries e;
    e << qMakePair(QStringLiteral("[Content_Types].xml"), ContentTypes());
    e << qMakePair(QStringLiteral("_rels/.rels"), Rels({{"rId1", doc.constData(), "xl/workbook.xml"}}));
    e << qMakePair(QStringLiteral("xl/workbook.xml"),
                   QByteArray(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
    // Targets are relative to the workbook's folder, so "worksheets/sheet1.xml" means
    // xl/worksheets/sheet1.xml. The rId1 here is the one the sheet element names; ids count per
    // .rels part, so it does not clash with the rId1 of the package root.
    e << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                   Rels({{"rId1", ws.constData(), "worksheets/sheet1.xml"},
                         {"rId2", sst.constData(), "sharedStrings.xml"}}));
    e << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                   "<sst xmlns=\"" + Main.toUtf8() + "\">" + sharedItems + "</sst>");
    // The content goes in unchecked, which lets a test pass broken XML or references out of range.
    e << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<worksheet xmlns=\"" + Main.toUtf8() + "\"><sheetData>" + sheetData
                       + "</sheetData></worksheet>");
    return e;
}

// Strict namespaces, absolute and "../" targets, a chart sheet listed first, cells and rows
// without references, "d" cells, phonetic runs, escapes, errors and the 1904 date system.
inline ZipEntries StrictPackage()
{
    const char *strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    const QByteArray doc = QByteArray(strictRel) + "officeDocument";
    const QByteArray ws = QByteArray(strictRel) + "worksheet";
    const QByteArray cs = QByteArray(strictRel) + "chartsheet";
    const QByteArray sst = QByteArray(strictRel) + "sharedStrings";
    const QByteArray st = QByteArray(strictRel) + "styles";
    ZipEntries e;
    e << qMakePair(QStringLiteral("[Content_Types].xml"), ContentTypes());
    e << qMakePair(QStringLiteral("_rels/.rels"), Rels({{"rId1", doc.constData(), "/book/wb.xml"}}));
    // The sheets stand in the order 图, 乙, 甲 while their sheetId values run 3, 2, 1, so sorting by
    // id would give another order than the workbook's. Both prefixes differ from the usual ones,
    // so names must be matched by namespace.
    e << qMakePair(QStringLiteral("book/wb.xml"), QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:workbook xmlns:x="http://purl.oclc.org/ooxml/spreadsheetml/main"
 xmlns:rel="http://purl.oclc.org/ooxml/officeDocument/relationships">
<x:workbookPr date1904="true"/>
<x:sheets><x:sheet name="图" sheetId="3" rel:id="c1"/><x:sheet name="乙" sheetId="2" rel:id="s2"/>
<x:sheet name="甲" sheetId="1" rel:id="s1"/></x:sheets></x:workbook>)"));
    // "../sheets/two.xml" is taken from book/ and leads to sheets/two.xml. The package holds no
    // charts/c.xml, so the chart sheet must be left out by its type without opening its part.
    e << qMakePair(QStringLiteral("book/_rels/wb.xml.rels"),
                   Rels({{"s1", ws.constData(), "/sheets/one.xml"},
                         {"s2", ws.constData(), "../sheets/two.xml"},
                         {"c1", cs.constData(), "charts/c.xml"},
                         {"t", sst.constData(), "strings.xml"},
                         {"y", st.constData(), "styles.xml"}}));
    // Cells refer to these items by position: 0 is 东京 without its phonetic run, 1 joins its two
    // runs to "粗 细", and 2 holds an escaped carriage return.
    e << qMakePair(QStringLiteral("book/strings.xml"), QByteArray(R"(<sst xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main">
<si><t>东京</t><rPh sb="0" eb="2"><t>とうきょう</t></rPh><phoneticPr fontId="1"/></si>
<si><r><rPr><b/></rPr><t xml:space="preserve">粗 </t></r><r><t>细</t></r></si>
<si><t>一_x000D_二</t></si></sst>)"));
    // A cell's s attribute counts within cellXfs only: 1 gives the custom date and 2 the built-in
    // time. Were the xf of cellStyleXfs counted too, s="1" would land on the general format.
    e << qMakePair(QStringLiteral("book/styles.xml"), QByteArray(R"(<styleSheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main">
<numFmts count="1"><numFmt numFmtId="170" formatCode="yyyy/m/d"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="170"/><xf numFmtId="20"/></cellXfs>
<dxfs count="1"><dxf><numFmt numFmtId="171" formatCode="hh:mm"/></dxf></dxfs></styleSheet>)"));
    // Positions follow from the cell before: the first row is A1 to D1, the second A2 to F2, and
    // the cell after C5 is D5. The A1 inside extLst lies outside sheetData and must not replace
    // the text of the real A1.
    e << qMakePair(QStringLiteral("sheets/one.xml"), QByteArray(R"(<worksheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main">
<sheetData>
<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c s="1"><v>0</v></c><c s="2"><v>0.5</v></c></row>
<row><c t="s"><v>2</v></c><c t="e"><v>#DIV/0!</v></c><c t="inlineStr"><is><r><t>内</t></r><r><t>联</t></r></is></c>
<c t="d"><v>2024-01-15T13:45:30Z</v></c><c t="d"><v>2024-01-16</v></c><c t="d" s="2"><v>2024-01-17T08:00:00</v></c></row>
<row r="5"><c r="C5" t="b"><v>1</v></c><c><f>1+1</f><v>2</v></c></row>
</sheetData><extLst><ext uri="x"><c r="A1"><v>9</v></c></ext></extLst></worksheet>)"));
    e << qMakePair(QStringLiteral("sheets/two.xml"), QByteArray(R"(<worksheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main">
<sheetData><row r="2"><c r="B2"><v>7</v></c></row></sheetData></worksheet>)"));
    return e;
}
