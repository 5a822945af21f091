// Program-wide state, constants and shared texts. One set for the whole process.
// Values that worker threads write are atomics; the login state and the settings are
// written only while no other work runs (login dialog, post-login worker).
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

class QWidget;
class TClt_DM1;

// ---- Program constants (set once at start-up) ------------------------------------------
inline QString AppDir;                       // installation folder, no trailing separator
inline constexpr double ProgramVersion = 6.3;
inline constexpr int DbSchemaVersion = 2;
inline constexpr int SVersionNumber = 1;
inline constexpr int BuildNumber = 2022021001;
inline const QString ProductTitle = QStringLiteral("Tervola广告公司管理软件标准版");
inline const QString NoticeShortText = QStringLiteral("本软件仅供授权单位使用。");
inline const QString NoticeLongText = QStringLiteral(
    "本软件受著作权法保护，仅供授权单位内部使用。未经许可，不得复制、传播或用于其他用途。");
inline const QString WebSiteText = QStringLiteral("https://www.tervola.example");

// ---- Connection-definition names (one GUID per run, shared by the three) ---------------
inline QString DataConnDefName;
inline QString GridConnDefName;
inline QString UpdateConnDefName;

// ---- Shared texts -----------------------------------------------------------------------
inline QString WaitTextLoading;
inline QString WaitTextSaving;
inline QString WaitTextDeleting;
inline QString WaitTextGridConfig;
inline QString WaitTextBackup;
inline QString NoDataText;

// ---- Login state (replaced as a whole by each login) -----------------------------------
inline bool LoginSucceeded = false;
inline QString CurOperatorName;
inline QString CurRole;          // "管理员权限" or "其他权限"
inline int CurStaffId = 0;
inline QString CurDepartment;
inline QString CurRights;        // operation codes joined by "-", empty for an administrator
inline int IdleLockMinutes = 0;
inline bool PreviewBeforePrint = false;
inline bool PreviewAfterSave = false;

inline const QString AdminRoleText = QStringLiteral("管理员权限");
inline const QString OtherRoleText = QStringLiteral("其他权限");

// ---- Paging values ----------------------------------------------------------------------
inline std::atomic<int> PageSize{30};
inline std::atomic<int> PageCount{0};   // of the last paged select, whichever window ran it
inline std::atomic<int> TotalRows{0};

// ---- Setting values (post-login load) ---------------------------------------------------
inline QString SoftName;
inline int AmountDecimals = 0;
inline int AreaDecimals = 0;
inline double TaxRate = 0.0;
inline bool AllowNegativeAmount = false;
inline QString AmountUnit;
inline bool PrintSelectedTogether = false;
inline bool UpperCaseNames = false;
inline bool AllowEditBillCode = false;
inline bool AllowEditBillDate = false;
inline QString CompanyName;

// ---- Default values for new documents ---------------------------------------------------
inline QString DefaultDeliveryType;
inline QString DefaultChargeType;
inline QString DefaultInvoiceType;
inline QString DefaultIncomeItem;
inline QString DefaultExpenseItem;
inline QString DefaultReceiver;
inline QString DefaultPayer;
inline QString DefaultDesigner;

// ---- Values one window leaves for the next ----------------------------------------------
inline int NewBillKind = 0;        // 0 sales side, 1 outsourcing side
inline int ChargeQueryKind = 0;
inline int StatementKind = 0;
inline int CompanyTotalsKind = 0;
inline int StaffStatsKind = 0;
inline int WorkAreaWidth = 0;
inline int WorkAreaHeight = 0;
inline int CurCustomerUsePrice = 0;     // last picked price rule; editors pass their own
inline double CurCustomerDisc = 1.0;    // last picked discount; editors pass their own
inline int CopySourceHeaderId = 0;
inline int CopySourceLinesId = 0;
inline QString PrintedBillCode;
inline double ImportCellNumber = 0.0;

// ---- Objects and dialog values ----------------------------------------------------------
inline TClt_DM1 *Clt_DM1 = nullptr;
inline QWidget *Frm_Main = nullptr;
inline QWidget *Frm_WaitLoading1 = nullptr;
inline bool LoginDialogUnowned = true;
inline bool CompanyDialogUnowned = true;

// ---- Common join texts (table expression and field list pairs) --------------------------
inline QString CustomerSelectFrom, CustomerSelectFields;
inline QString ProviderSelectFrom, ProviderSelectFields;
inline QString GoodsSelectFrom, GoodsSelectFields;
inline QString CustomerPriceSelectFrom, CustomerPriceSelectFields;
inline QString ProviderPriceSelectFrom, ProviderPriceSelectFields;
inline QString SaleSelectFrom, SaleSelectFields;
inline QString SaleLineSelectFrom, SaleLineSelectFields;
inline QString OutSelectFrom, OutSelectFields;
inline QString OutLineSelectFrom, OutLineSelectFields;
inline QString ChargeSelectFrom, ChargeSelectFields;

// Looked-up columns of a join carry this mark and never travel back to the database.
inline const QString LookupFieldMark = QStringLiteral("by_");

// The installation folder: `--home DIR`, else the environment's TERVOLA_HOME, else the
// executable's folder. Call after the application object exists.
QString ResolveAppDir(const QStringList &arguments);

// The application title: product title followed by the version text.
QString ApplicationTitle();

// Sets the program constants' companions, the texts, the connection-definition names and
// the join texts; resets the values start-up owns (page size, customer price values).
void InitProgramTexts();

// A file or folder inside the installation folder.
QString AppPath(const QString &relative);
