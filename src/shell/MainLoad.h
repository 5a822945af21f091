// The load after every login: the system settings and the company name, once per process
// the default values of new documents, then the main window's caption and status bar.
// The data work here touches no window, so tests run it on its own; TFrm_Main runs it on a
// worker (StartSessionThread).
#pragma once

#include <QDate>
#include <QString>

// The values of the settings rows ("xt_accountset", typeflag 0) and the company name.
struct SystemSettings {
    int pageSize = 30;
    QString softName;
    bool allowNegativeAmount = false;
    QString amountUnit;
    int amountDecimals = 0;
    bool printSelectedTogether = false;
    bool repeatPrint = false;      // read for completeness; nothing uses it
    bool upperCaseNames = false;
    bool allowEditBillCode = false;
    bool allowEditBillDate = false;
    double taxRate = 0.0;
    int areaDecimals = 0;
    QString companyName;

    // The program-wide values now in force.
    static SystemSettings Current();
    // Puts these values into the program-wide ones (window thread).
    void Apply() const;
};

// Reads the settings rows and the company name over `settings`. Keys match exactly
// (letter case counts); the row with the smallest key wins when a key occurs twice; a key
// without a row keeps its value. Each value is converted on its own: one that does not
// convert keeps the value it had ("amtpoint" and "mareapoint" become 2, "taxrate" 0), and
// a page size below 1 is refused the same way; every refused value writes an error-log
// record and the rest goes on. A failed select is logged and leaves its values as they
// were. Any thread.
void LoadSystemSettings(SystemSettings &settings);

// The values new documents start with.
struct DefaultValues {
    QString deliveryType;
    QString chargeType;
    QString invoiceType;
    QString incomeItem;
    QString expenseItem;
    QString receiver;
    QString payer;
    QString designer;

    static DefaultValues Current();
    void Apply() const;
};

// Computes the default values over `values`: each dictionary value is the first entry in
// name order marked default and in use (empty when none); each staff value is the only
// staff member in use with the role flag, or operatorName when there is none or several.
// A failed look-up is logged and keeps that value; the others go on. Any thread.
void LoadDefaultValues(DefaultValues &values, const QString &operatorName);

// The main window's caption: "softname" when it is not blank, as stored (blanks kept);
// otherwise the product title and the version.
QString SessionCaption(const QString &softName);

// The texts of status panels 1 to 4 for a day.
QString InstallFolderStatusText();
QString TodayStatusText(const QDate &day);
QString OperatorStatusText(const QString &operatorName, const QString &role);
QString WebSiteStatusText();
