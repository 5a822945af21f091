// The data module: the one non-visual container of the program. It registers the connection
// definitions of the three databases, holds the memory tables several windows share, the report,
// grid styles and the status image lists. Created once at start-up,
// after the database files were found, and kept until the process ends.
#pragma once

#include "platform/grid/MemTable.h"
#include "platform/report/ReportEngine.h"
#include "shared/AutoUpgrader.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>

// How a grid paints one kind of cell. An invalid colour means the grid's own default.
struct GridStyle {
    QColor background;
    QColor textColor;
    bool bold = false;
    // Tahoma, 12 pixels high, bold as set.
    QFont font() const;
};

// Adds the report functions "AmtToCN", "NumToCN" and "AmtToNum" to a report.
void AddReportFunctions(ReportEngine &report);
// The text result of a report function by name (letter case ignored); an empty value for any
// other name.
QVariant ReportUserFunction(const QString &methodName, const QVariantList &params);

class TClt_DM1 : public QObject
{
    Q_OBJECT
public:
    // Registers the connection definitions. (No localisation file is read: the grids and the
    // ribbon carry their Chinese texts themselves and Qt's own come from its translations.)
    // Throws nothing of its own; a missing database file shows only at the first connection.
    explicit TClt_DM1(QObject *owner = nullptr);
    ~TClt_DM1() override;

    // Removes every definition and registers the three again under DataConnDefName,
    // GridConnDefName and UpdateConnDefName for the files in AppDir; new connections are
    // allowed again. Called by the constructor and after a compaction has swapped the file.
    void DefineConnectionPools();

    // For a restore or a compaction: refuses new connections and waits until every open one
    // has been closed by its routine. False (and nothing refused) when some are still open
    // after the time-out. DefineConnectionPools or ReopenConnectionPools ends the pause.
    bool CloseConnectionPools(int timeoutMs = 30000);
    void ReopenConnectionPools();

    // Shared memory tables; each serves one job at a time, on whichever thread the window
    // that holds the wait window runs it.
    MemTable FDM_GridCfg{QStringLiteral("FDM_GridCfg")};       // column set of one grid
    MemTable FDM_LabelCfg{QStringLiteral("FDM_LabelCfg")};     // label set of one editor
    MemTable FDM_PrintFile{QStringLiteral("FDM_PrintFile")};   // print styles of one kind
    MemTable FDM_PrintData1{QStringLiteral("FDM_PrintData1")}; // report master data
    MemTable FDM_PrintData2{QStringLiteral("FDM_PrintData2")}; // report lines
    MemTable FDM_GoodsPrice{QStringLiteral("FDM_GoodsPrice")}; // price look-ups
    MemTable FDM_Treeview{QStringLiteral("FDM_Treeview")};     // category rows
    MemTable FDM_UserInfo{QStringLiteral("FDM_UserInfo")};     // company rows at start-up

    // The report of document printing, with FDM_PrintData1 and FDM_PrintData2 offered to its
    // templates as "frxDBDataset1" and "frxDBDataset2".
    ReportEngine frxReport1;

    // Registers the report functions "AmtToCN", "NumToCN" and "AmtToNum"; run by the
    // constructor.
    void DataModuleCreate();
    // The text result of a report function by name (letter case ignored); an empty value for
    // any other name.
    QVariant frxReport1UserFunction(const QString &methodName, const QVariantList &params) const;

    // The update checker: version "8", the information and setup files of this version on
    // the update server (UpdateBaseAddress).
    TAutoUpgrader AutoUpgrader1;

    // Grid styles, applied by the grid kit.
    GridStyle Style_Content;
    GridStyle Style_ContentEven;
    GridStyle Style_ContentOdd;
    GridStyle Style_Content_ReadOnly;
    GridStyle Style_Header;
    GridStyle Style_Indicator;
    GridStyle Style_Selection;
    GridStyle Style_Footer;
    GridStyle Style_Group;
    GridStyle Style_GroupSummary;

    // Images of the document-state column (index = billstate: pending, audited, void; 9 a
    // receipt and 10 a payment, for billtype; 3 to 8 blank) and, 24 by 24, of the print-count
    // column (0 not printed, 1 printed).
    QList<QImage> cxImgs_BillStatus;
    QList<QImage> cxImgs_PrintStatus;

private:
    void setUpStyles();
    void setUpImages();
    void setUpUpgrader();
};
