// Every window of the higher folders, registered with the shell by class name so that the
// main window's commands can open them: the program's own wiring, also taken by the tests that
// walk the whole program.
#pragma once

#include "charges/AC_ChargeEdit1.h"
#include "charges/AC_ChargeQuery1.h"
#include "charges/AC_ChargeQuery2.h"
#include "documents/PrintOpeners.h"
#include "organisation/OrganisationOpeners.h"
#include "outsourcing/OT_OutInfo1.h"
#include "outsourcing/OT_OutQuery1.h"
#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_CustomerList.h"
#include "partners/AA_GoodsList.h"
#include "partners/AA_InputData1.h"
#include "partners/AA_ProviderEdit1.h"
#include "partners/AA_ProviderList.h"
#include "partners/GoodsOpeners.h"
#include "reports/RE_AC_ChargeDetail1.h"
#include "reports/RE_AL_MonthTotal1.h"
#include "reports/RE_SO_SODetail1.h"
#include "reports/RE_SO_SODetail2.h"
#include "reports/RE_SO_SOTotal1.h"
#include "sales/SS_SaleInfo1.h"
#include "sales/SS_SaleQuery1.h"
#include "shared/EditorOpeners.h"
#include "shell/SettingsDialogs.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

inline void RegisterWindowOpeners()
{
    RegisterShellOpeners();
    RegisterSettingsDialogs();
    RegisterOrganisationOpeners();
    RegisterGoodsOpeners();
    RegisterPrintOpeners();
    RegisterSalesOpeners();
    RegisterOutsourcingOpeners();
    RegisterChargeOpeners();
    RegisterChildOpener(QStringLiteral("TFrm_AA_CustomerList"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_AA_CustomerList(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_AA_ProviderList"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_AA_ProviderList(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_AA_GoodsList"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_AA_GoodsList(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_SS_SaleQuery1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_SS_SaleQuery1(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_OT_OutQuery1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_OT_OutQuery1(parent); });
    // Both statement commands open it; StatementKind tells which.
    RegisterChildOpener(QStringLiteral("TFrm_RE_SO_SODetail1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_RE_SO_SODetail1(parent); });
    // StaffStatsKind and CompanyTotalsKind tell which of their two commands opened them.
    RegisterChildOpener(QStringLiteral("TFrm_RE_SO_SODetail2"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_RE_SO_SODetail2(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_RE_SO_SOTotal1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_RE_SO_SOTotal1(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_RE_AC_ChargeDetail1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_RE_AC_ChargeDetail1(parent); });
    RegisterChildOpener(QStringLiteral("TFrm_RE_AL_MonthTotal1"),
                        [](QWidget *parent) -> QWidget * { return new TFrm_RE_AL_MonthTotal1(parent); });
    // Both open-balance commands open it; ChargeQueryKind tells which side.
    RegisterChildOpener(ChargeQuery1Class, [](QWidget *parent) -> QWidget * { return new TFrm_AC_ChargeQuery1(parent); });
    RegisterChildOpener(ChargeQuery2Class, [](QWidget *parent) -> QWidget * { return new TFrm_AC_ChargeQuery2(parent); });
    // The two-column picker's add button on customers and suppliers.
    RegisterEditorOpener(EditorKind::Customer, OpenCustomerEditor);
    RegisterEditorOpener(EditorKind::Supplier, OpenProviderEditor);
    // The three import commands of the main window.
    RegisterModalOpener(QStringLiteral("TFrm_AA_InputData1"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AA_InputData1(parent); });
}
