/*
 * Supplies what the program needs at start-up: the installation folder, the title, and the values
 * and texts shared through the header's globals. InitProgramTexts must run before anything opens a
 * connection by one of the three definition names, since they are empty until then. AppPath
 * likewise depends on AppDir, which the caller has to set, as ResolveAppDir only returns the
 * folder.
 */
#include "shared/KVZ63Clt.h"

#include "shared/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ResolveAppDir(const QStringList &arguments)
{
    QString dir;
    const int i = arguments.indexOf(QStringLiteral("--home"));
    // A "--home" that is the last argument or is followed by an empty one counts as not given, and
    // the next source is tried.
    if (i >= 0 && i + 1 < arguments.size())
        dir = arguments.at(i + 1);
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TERVOLA_HOME");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    // A relative folder is taken from the working directory: started in /srv, "data/" becomes
    // "/srv/data", the trailing separator removed.
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString ApplicationTitle()
{
    return ProductTitle + FormatVersionText(ProgramVersion);
}

QString AppPath(const QString &relative)
{
    // An absolute path passed in comes back unchanged.
    return QDir(AppDir).filePath(relative);
}

void InitProgramTexts()
{
    PageSize = 30;
    CurCustomerDisc = 1.0;
    CurCustomerUsePrice = 0;
    LoginDialogUnowned = true;
    CompanyDialogUnowned = true;

    WaitTextLoading = QStringLiteral("正在加载数据，请稍候......");
    WaitTextSaving = QStringLiteral("正在保存数据，请稍候......");
    WaitTextDeleting = QStringLiteral("正在删除数据，请稍候......");
    WaitTextGridConfig = QStringLiteral("正在配置表格，请稍候......");
    WaitTextBackup = QStringLiteral("正在备份数据，请稍候......");
    NoDataText = QStringLiteral("提示：当前没有可显示的数据！");

    // Each call makes a new GUID and so new names; a second call would leave connections defined
    // under the old names unreachable through these variables.
    const QString guid = NewGuidText();
    const QString ver = FormatVersionText(ProgramVersion);
    DataConnDefName = guid + "_Pool_Clt_DBName_" + ver;
    GridConnDefName = guid + "_Pool_Clt_GridCfg_" + ver;
    UpdateConnDefName = guid + "_Pool_Clt_UpdateCfg_" + ver;

    // Each From text fixes the aliases its Fields text uses, so edit them as a pair. The left
    // joins keep rows without a match, whose by_ columns are then null.
    CustomerSelectFrom = "(aa_company a left join aa_customertype b on a.customertypeid=b.customertypeid)";
    CustomerSelectFields = "a.*,b.name as by_customertype";
    ProviderSelectFrom = "(aa_company a left join aa_providertype b on a.providertypeid=b.providertypeid)";
    ProviderSelectFields = "a.*,b.name as by_providertype";
    GoodsSelectFrom = "((aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid) "
                      "left join aa_unit c on a.unitid=c.unitid)";
    GoodsSelectFields = "a.*,b.name as by_goodstype,c.name as by_goodsunit,c.calcformula as by_calcformula";
    CustomerPriceSelectFrom = "(aa_goodscprice a left join aa_company b on a.companyid=b.companyid)";
    CustomerPriceSelectFields = "a.*,b.name as by_companyname";
    ProviderPriceSelectFrom = "(aa_goodspprice a left join aa_company b on a.companyid=b.companyid)";
    ProviderPriceSelectFields = "a.*,b.name as by_companyname";
    SaleSelectFrom = "(ss_sale a left join aa_company b on a.companyid=b.companyid)";
    SaleSelectFields = "a.*,b.name as by_companyname,b.disc as by_disc,b.useprice as by_useprice";
    // The line joins call the unit table c and have no b, so conditions added to them must use a
    // or c.
    SaleLineSelectFrom = "(ss_saledetail a left join aa_unit c on a.unitid=c.unitid)";
    SaleLineSelectFields = "a.*,c.name as by_goodsunit,c.calcformula as by_calcformula";
    OutSelectFrom = "(ot_out a left join aa_company b on a.companyid=b.companyid)";
    OutSelectFields = "a.*,b.name as by_companyname";
    OutLineSelectFrom = "(ot_outdetail a left join aa_unit c on a.unitid=c.unitid)";
    OutLineSelectFields = "a.*,c.name as by_goodsunit,c.calcformula as by_calcformula";
    ChargeSelectFrom = "(ac_charge a left join aa_company b on a.companyid=b.companyid)";
    ChargeSelectFields = "a.*,b.name as by_companyname";
}
