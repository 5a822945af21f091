/*
 * Holds the main window's commands as one constant table and derives from it what the ribbon shows
 * and what running a command needs. MainCommands exposes the rows, and MainRibbonLayout turns them
 * into ribbon items that carry a handler name but no rights or window data. That name is the way
 * back: FindMainCommand finds the row again, SetupValues splits its setup text into named values,
 * and ApplyWindowKind stores the variant for windows that serve two commands. The table never
 * changes, but the variables ApplyWindowKind writes are shared by the whole program, so the last
 * write stands.
 */
#include "shell/MainCommands.h"

#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"

#include <QKeySequence>

namespace {

using K = RibbonItemKind;
using R = RightCheck;
using O = OpenAs;
using W = WindowKind;

// Several handler names do not match the window they open; they are kept as they are,
// since the welcome page calls handlers by these names.
const MainCommand *Table(std::size_t *count)
{
    // Static storage keeps the rows at one address until the program ends, so pointers and spans
    // into the table can be kept. Members left out of a row take their defaults, and the
    // designated initializers must follow the order in which MainCommand declares its members.
    // Each row with R::Operation needs both a rightCode and a refusalName, and each Child row
    // needs a windowCaption. Rows without openAs name no window. Two rows may share a window
    // class: TFrm_AA_ModalAdd1 serves "业务开单" and "外协开单", told apart by windowCaption and by
    // windowKindValue 0 or 1.
    static const MainCommand table[] = {
        // Application menu "系统"
        {.caption = u"公司信息", .handler = u"B_S_ConCfgClick", .kind = K::MenuItem,
         .check = R::Administrator, .openAs = O::Modal, .window = u"TFrm_Clt_UserInfo",
         .setup = u"FromMenu=true", .after = AfterClose::ReloginWhenSaved,
         .applicationOwned = true},
        {.caption = u"系统设置", .handler = u"B_S_SysSetClick", .kind = K::MenuItem,
         .separatorBefore = true, .check = R::Administrator, .openAs = O::Modal,
         .window = u"TFrm_Clt_SysCfg", .after = AfterClose::ReloginWhenSaved},
        {.caption = u"系统日志", .handler = u"B_S_SysLogClick", .kind = K::MenuItem,
         .check = R::Administrator, .openAs = O::Child, .window = u"TFrm_Clt_SysLog",
         .windowCaption = u"系统日志"},
        {.caption = u"更改登陆密码", .handler = u"B_S_EditMyPWDClick", .kind = K::MenuItem,
         .separatorBefore = true, .openAs = O::Modal, .window = u"TFrm_Clt_UserChangePWD"},
        {.caption = u"更换操作员", .handler = u"B_S_ChangeOPClick", .kind = K::MenuItem},
        {.caption = u"离开锁定", .handler = u"B_S_LockClick", .kind = K::MenuItem,
         .shortcut = u"F12"},
        {.caption = u"退出系统", .handler = u"B_S_Close2Click", .kind = K::MenuItem,
         .separatorBefore = true},

        // 基础数据
        {.caption = u"系统字典", .handler = u"B_B_BaseListClick", .tab = u"基础数据", .group = 0,
         .check = R::Operation, .rightCode = u"0100102", .refusalName = u"系统字典",
         .openAs = O::Modal, .window = u"TFrm_AA_BaseList",
         .after = AfterClose::LoadDefaultValues},
        {.caption = u"计量单位", .handler = u"B_B_UnitListClick", .tab = u"基础数据", .group = 0,
         .check = R::Operation, .rightCode = u"0100202", .refusalName = u"计量单位",
         .openAs = O::Modal, .window = u"TFrm_AA_UnitList"},
        {.caption = u"部门目录", .handler = u"B_B_DepartmentListClick", .tab = u"基础数据",
         .group = 1, .check = R::Operation, .rightCode = u"0100302", .refusalName = u"部门目录",
         .openAs = O::Modal, .window = u"TFrm_Clt_DepartmentList"},
        {.caption = u"员工目录", .handler = u"B_B_StaffListClick", .tab = u"基础数据", .group = 1,
         .check = R::Operation, .rightCode = u"0100402", .refusalName = u"员工目录",
         .openAs = O::Child, .window = u"TFrm_AA_StaffList", .windowCaption = u"员工目录"},
        {.caption = u"产品分类", .handler = u"B_B_ChargeTypeClick", .tab = u"基础数据", .group = 2,
         .check = R::Operation, .rightCode = u"0100502", .refusalName = u"产品分类",
         .openAs = O::Modal, .window = u"TFrm_Clt_TreeList",
         .setup = u"PickMode=0;KeyFieldName=goodstypeid;TableName=aa_goodstype;Caption=产品分类"},
        {.caption = u"产品目录", .handler = u"B_B_ChargeListClick", .tab = u"基础数据", .group = 2,
         .check = R::Operation, .rightCode = u"0100602", .refusalName = u"产品目录",
         .openAs = O::Child, .window = u"TFrm_AA_GoodsList", .windowCaption = u"产品目录"},
        {.caption = u"导入产品", .handler = u"dxBarLargeButton1Click", .tab = u"基础数据",
         .group = 2, .check = R::Operation, .rightCode = u"0100703", .refusalName = u"导入产品",
         .openAs = O::Modal, .window = u"TFrm_AA_InputData1", .setup = u"ImportKind=0",
         .pausesIdleLock = true},
        {.caption = u"客户分类", .handler = u"B_B_CustomerTypeClick", .tab = u"基础数据",
         .group = 3, .check = R::Operation, .rightCode = u"0100802", .refusalName = u"客户分类",
         .openAs = O::Modal, .window = u"TFrm_Clt_TreeList",
         .setup = u"PickMode=0;KeyFieldName=customertypeid;TableName=aa_customertype;"
                  u"Caption=客户分类"},
        {.caption = u"客户目录", .handler = u"B_B_CustomerListClick", .tab = u"基础数据",
         .group = 3, .check = R::Operation, .rightCode = u"0100902", .refusalName = u"客户目录",
         .openAs = O::Child, .window = u"TFrm_AA_CustomerList", .windowCaption = u"客户目录"},
        {.caption = u"导入客户", .handler = u"B_B_CustomerInputClick", .tab = u"基础数据",
         .group = 3, .check = R::Operation, .rightCode = u"0101003", .refusalName = u"导入客户",
         .openAs = O::Modal, .window = u"TFrm_AA_InputData1", .setup = u"ImportKind=1",
         .pausesIdleLock = true},
        {.caption = u"外协分类", .handler = u"B_B_GoodsTypeClick", .tab = u"基础数据", .group = 4,
         .check = R::Operation, .rightCode = u"0101102", .refusalName = u"外协分类",
         .openAs = O::Modal, .window = u"TFrm_Clt_TreeList",
         .setup = u"PickMode=0;KeyFieldName=providertypeid;TableName=aa_providertype;"
                  u"Caption=外协分类"},
        {.caption = u"外协目录", .handler = u"B_B_HouseListClick", .tab = u"基础数据", .group = 4,
         .check = R::Operation, .rightCode = u"0101202", .refusalName = u"外协目录",
         .openAs = O::Child, .window = u"TFrm_AA_ProviderList", .windowCaption = u"外协目录"},
        {.caption = u"导入外协", .handler = u"B_B_Input_GoodsClick", .tab = u"基础数据",
         .group = 4, .check = R::Operation, .rightCode = u"0101303", .refusalName = u"导入外协",
         .openAs = O::Modal, .window = u"TFrm_AA_InputData1", .setup = u"ImportKind=2",
         .pausesIdleLock = true},
        {.caption = u"退出系统", .handler = u"B_B_Close1Click", .tab = u"基础数据", .group = 5},

        // 业务
        {.caption = u"业务开单", .handler = u"B_Y_NewShdClick", .tab = u"业务", .group = 0,
         .check = R::Operation, .rightCode = u"0101402", .refusalName = u"业务开单",
         .openAs = O::Child, .window = u"TFrm_AA_ModalAdd1", .windowCaption = u"业务开单",
         .windowKind = W::NewBill, .windowKindValue = 0},
        {.caption = u"业务查询", .handler = u"B_Y_BillCxClick", .tab = u"业务", .group = 0,
         .check = R::Operation, .rightCode = u"0101502", .refusalName = u"业务查询",
         .openAs = O::Child, .window = u"TFrm_SS_SaleQuery1", .windowCaption = u"业务查询"},
        {.caption = u"外协开单", .handler = u"B_Y_BillMxTjClick", .tab = u"业务", .group = 1,
         .check = R::Operation, .rightCode = u"0101602", .refusalName = u"外协开单",
         .openAs = O::Child, .window = u"TFrm_AA_ModalAdd1", .windowCaption = u"外协开单",
         .windowKind = W::NewBill, .windowKindValue = 1},
        {.caption = u"外协查询", .handler = u"B_Y_BillHzTjClick", .tab = u"业务", .group = 1,
         .check = R::Operation, .rightCode = u"0101702", .refusalName = u"外协查询",
         .openAs = O::Child, .window = u"TFrm_OT_OutQuery1", .windowCaption = u"外协查询"},

        // 账款
        {.caption = u"业务收款", .handler = u"dxBarLargeButton2Click", .tab = u"账款", .group = 0,
         .check = R::Operation, .rightCode = u"0101802", .refusalName = u"业务收款",
         .openAs = O::Child, .window = u"TFrm_AC_ChargeQuery1", .windowCaption = u"业务收款",
         .windowKind = W::ChargeQuery, .windowKindValue = 0},
        {.caption = u"外协付款", .handler = u"dxBarLargeButton4Click", .tab = u"账款", .group = 0,
         .check = R::Operation, .rightCode = u"0101902", .refusalName = u"外协付款",
         .openAs = O::Child, .window = u"TFrm_AC_ChargeQuery1", .windowCaption = u"外协付款",
         .windowKind = W::ChargeQuery, .windowKindValue = 1},
        {.caption = u"收入单", .handler = u"dxBarLargeButton6Click", .tab = u"账款", .group = 0,
         .check = R::Operation, .rightCode = u"0102002", .refusalName = u"收入单",
         .openAs = O::Modal, .window = u"TFrm_AC_ChargeEdit2",
         .setup = u"ChargeId=0;OpenMode=0;ViewOnly=false;BillType=0"},
        {.caption = u"开支单", .handler = u"dxBarLargeButton7Click", .tab = u"账款", .group = 0,
         .check = R::Operation, .rightCode = u"0102102", .refusalName = u"开支单",
         .openAs = O::Modal, .window = u"TFrm_AC_ChargeEdit2",
         .setup = u"ChargeId=0;OpenMode=0;ViewOnly=false;BillType=1"},
        {.caption = u"收付款查询", .handler = u"dxBarLargeButton3Click", .tab = u"账款", .group = 1,
         .check = R::Operation, .rightCode = u"0102202", .refusalName = u"收付款查询",
         .openAs = O::Child, .window = u"TFrm_AC_ChargeQuery2", .windowCaption = u"收付款查询"},

        // 统计
        {.caption = u"业务对账明细", .handler = u"dxBarLargeButton5Click", .tab = u"统计",
         .group = 0, .check = R::Operation, .rightCode = u"0102302",
         .refusalName = u"业务对账明细", .openAs = O::Child, .window = u"TFrm_RE_SO_SODetail1",
         .windowCaption = u"业务对账明细", .windowKind = W::Statement, .windowKindValue = 0},
        {.caption = u"业务汇总统计", .handler = u"dxBarLargeButton10Click", .tab = u"统计",
         .group = 0, .check = R::Operation, .rightCode = u"0102402",
         .refusalName = u"业务汇总统计", .openAs = O::Child, .window = u"TFrm_RE_SO_SOTotal1",
         .windowCaption = u"业务汇总统计", .windowKind = W::CompanyTotals, .windowKindValue = 0},
        {.caption = u"员工业务统计", .handler = u"dxBarLargeButton12Click", .tab = u"统计",
         .group = 0, .check = R::Operation, .rightCode = u"0102502",
         .refusalName = u"员工业务统计", .openAs = O::Child, .window = u"TFrm_RE_SO_SODetail2",
         .windowCaption = u"员工业务统计", .windowKind = W::StaffStats, .windowKindValue = 0},
        {.caption = u"外协对账明细", .handler = u"dxBarLargeButton8Click", .tab = u"统计",
         .group = 1, .check = R::Operation, .rightCode = u"0102602",
         .refusalName = u"外协对账明细", .openAs = O::Child, .window = u"TFrm_RE_SO_SODetail1",
         .windowCaption = u"外协对账明细", .windowKind = W::Statement, .windowKindValue = 1},
        {.caption = u"外协汇总统计", .handler = u"dxBarLargeButton11Click", .tab = u"统计",
         .group = 1, .check = R::Operation, .rightCode = u"0102702",
         .refusalName = u"外协汇总统计", .openAs = O::Child, .window = u"TFrm_RE_SO_SOTotal1",
         .windowCaption = u"外协汇总统计", .windowKind = W::CompanyTotals, .windowKindValue = 1},
        {.caption = u"员工外协统计", .handler = u"dxBarLargeButton13Click", .tab = u"统计",
         .group = 1, .check = R::Operation, .rightCode = u"0102802",
         .refusalName = u"员工外协统计", .openAs = O::Child, .window = u"TFrm_RE_SO_SODetail2",
         .windowCaption = u"员工外协统计", .windowKind = W::StaffStats, .windowKindValue = 1},
        {.caption = u"财务收支明细", .handler = u"dxBarLargeButton9Click", .tab = u"统计",
         .group = 2, .check = R::Operation, .rightCode = u"0102902",
         .refusalName = u"财务收支明细", .openAs = O::Child,
         .window = u"TFrm_RE_AC_ChargeDetail1", .windowCaption = u"财务收支明细"},
        {.caption = u"月度汇总统计", .handler = u"dxBarLargeButton14Click", .tab = u"统计",
         .group = 2, .check = R::Operation, .rightCode = u"0103002",
         .refusalName = u"月度汇总统计", .openAs = O::Child, .window = u"TFrm_RE_AL_MonthTotal1",
         .windowCaption = u"月度汇总统计"},

        // 工具
        {.caption = u"我的设置", .handler = u"B_T_WdszClick", .tab = u"工具", .group = 0,
         .openAs = O::Modal, .window = u"TFrm_Clt_MyCfg"},
        {.caption = u"打印配置", .handler = u"B_T_DypzClick", .tab = u"工具", .group = 0,
         .check = R::Operation, .rightCode = u"0103102", .refusalName = u"打印配置",
         .openAs = O::Modal, .window = u"TFrm_PR_PrintCfgList"},
        {.caption = u"备份数据", .handler = u"B_T_BfsjClick", .tab = u"工具", .group = 1,
         .check = R::Operation, .rightCode = u"0103203", .refusalName = u"备份数据"},
        // The refusal texts of restore and compaction name the modules "数据恢复" and "数据压缩".
        {.caption = u"恢复数据", .handler = u"B_T_HfsjClick", .tab = u"工具", .group = 1,
         .check = R::Operation, .rightCode = u"0103303", .refusalName = u"数据恢复"},
        {.caption = u"压缩数据", .handler = u"B_T_YssjClick", .tab = u"工具", .group = 1,
         .check = R::Operation, .rightCode = u"0103403", .refusalName = u"数据压缩"},
        {.caption = u"刷新主键值", .handler = u"B_T_SxzjzClick", .tab = u"工具", .group = 2,
         .kind = K::Small},
        {.caption = u"刷新首拼码", .handler = u"B_T_SxspmClick", .tab = u"工具", .group = 2,
         .kind = K::Small},
        {.caption = u"刷新电脑时间", .handler = u"B_T_SxdnsjClick", .tab = u"工具", .group = 2,
         .kind = K::Small},
        {.caption = u"安装目录", .handler = u"B_T_AzmlClick", .tab = u"工具", .group = 3,
         .kind = K::Small},
        {.caption = u"错误日志", .handler = u"B_T_CwrzClick", .tab = u"工具", .group = 3,
         .kind = K::Small},
        {.caption = u"计算器", .handler = u"B_T_JsqClick", .tab = u"工具", .group = 3,
         .kind = K::Small},

        // 窗口
        {.caption = u"层叠", .handler = u"B_W_CascadeClick", .tab = u"窗口", .group = 0},
        {.caption = u"平铺", .handler = u"B_W_TileClick", .tab = u"窗口", .group = 0},
        {.caption = u"排列图标", .handler = u"B_W_ArrangeIconsClick", .tab = u"窗口", .group = 0},
        {.caption = u"全部关闭", .handler = u"B_W_CloseAllClick", .tab = u"窗口", .group = 0},
        {.caption = u"全部最小化", .handler = u"B_W_MinimizeAllClick", .tab = u"窗口", .group = 0},

        // 帮助
        {.caption = u"在线升级", .handler = u"B_M_UpdateClick", .tab = u"帮助", .group = 0},
        {.caption = u"升级日志", .handler = u"B_M_UpdatelogClick", .tab = u"帮助", .group = 0,
         .openAs = O::Child, .window = u"TFrm_Clt_UpdateLog", .windowCaption = u"升级日志"},
        {.caption = u"自述文件", .handler = u"B_M_ZswjClick", .tab = u"帮助", .group = 0},
        {.caption = u"官方网站", .handler = u"B_M_URLClick", .tab = u"帮助", .group = 1},
        {.caption = u"关于我们", .handler = u"B_M_AboutClick", .tab = u"帮助", .group = 2,
         .openAs = O::Modal, .window = u"TFrm_About"},
    };
    *count = sizeof table / sizeof table[0];
    // The array decays to a pointer to its first row here and loses its length, which is why the
    // number of rows goes out separately through count. It is computed from the array, so adding a
    // row needs no other change.
    return table;
}

} // namespace

// Gives a read-only view of all rows in table order, without copying them. The span stays valid
// for the life of the program because it refers to the static table, and repeated calls refer to
// the same rows.
std::span<const MainCommand> MainCommands()
{
    std::size_t count = 0;
    // Table fills count through the pointer, so this call has to finish before the span is built;
    // until then count is still 0 and the view would be empty.
    const MainCommand *table = Table(&count);
    return {table, count};
}

// Searches the rows from the top for an exact, case-sensitive match of the handler name and
// returns nullptr when there is none, so a caller must check before using the result. The handler
// is the key because captions are not unique: "退出系统" stands in the application menu as
// B_S_Close2Click and on the "基础数据" tab as B_B_Close1Click. A new row needs a handler of its own,
// since a second row with the same name would never be reached.
const MainCommand *FindMainCommand(QStringView handler)
{
    // The loop variable is a reference to the row itself. With a copy, the address returned below
    // would dangle as soon as the function ended.
    for (const MainCommand &c : MainCommands()) {
        if (c.handler == handler)
            return &c;
    }
    return nullptr;
}

// Turns a setup text of the form "name=value;name=value" into a map of strings; converting a value
// to a number or a flag is left to the caller. An empty setup gives an empty map. The map is
// sorted by name, so the order in the text is lost:
// "ChargeId=0;OpenMode=0;ViewOnly=false;BillType=1" is walked with BillType first. If a name
// occurs twice, the later value replaces the earlier one.
QMap<QString, QString> SetupValues(const MainCommand &command)
{
    QMap<QString, QString> values;
    // The items are views into the setup text, not copies, which is why name and value are turned
    // into strings before they go into the map. Empty parts are dropped, so a trailing semicolon
    // does no harm, but a value cannot itself contain a semicolon.
    for (QStringView item : command.setup.split(u';', Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, so a value may contain further ones. For
        // "ImportKind=1" eq is 10: the ten characters before it give the name and the text from
        // position 11 gives "1". An item without an equals sign (eq is -1) or with an empty name
        // (eq is 0) is skipped silently. Spaces are not trimmed and would become part of the name
        // or value.
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0)
            values.insert(item.left(eq).toString(), item.mid(eq + 1).toString());
    }
    return values;
}

// Maps a window kind to the program-wide variable that holds its variant. The caller gets the
// variable's address and can read or write it through the pointer, but does not own it. A new kind
// needs a case here, otherwise ApplyWindowKind silently does nothing for it.
int *WindowKindTarget(WindowKind kind)
{
    switch (kind) {
    // None stands for a window without variants; the null pointer is the normal answer here, not
    // an error.
    case WindowKind::None: return nullptr;
    case WindowKind::NewBill: return &NewBillKind;
    case WindowKind::ChargeQuery: return &ChargeQueryKind;
    case WindowKind::Statement: return &StatementKind;
    case WindowKind::CompanyTotals: return &CompanyTotalsKind;
    case WindowKind::StaffStats: return &StaffStatsKind;
    }
    // Reached only when the value matches none of the cases above, for example after a cast from a
    // number; such a value is treated like None.
    return nullptr;
}

// Stores the command's variant in the variable of its window kind, so that one window class can
// serve two commands. For "外协付款" it sets ChargeQueryKind to 1, and for "业务收款" it sets it to 0. The
// variable tells which command was applied last, not which windows are open: with both children
// open it still holds a single value. Code that needs the variant later has to keep its own copy.
void ApplyWindowKind(const MainCommand &command)
{
    // Commands of kind None get a null target and leave all variables as they were; nothing is
    // reset to 0.
    if (int *target = WindowKindTarget(command.windowKind))
        *target = command.windowKindValue;
}

// Builds one ribbon item per table row, in table order, so moving a row also moves its item in
// this list. The texts are copied into strings of their own. The icon name is the handler without
// its last five letters, "Click": B_S_LockClick gives B_S_Lock. Renaming a handler therefore
// changes the picture name as well as the key that FindMainCommand looks for.
QList<RibbonCommand> MainRibbonCommands()
{
    QList<RibbonCommand> commands;
    for (const MainCommand &c : MainCommands()) {
        RibbonCommand r;
        // Application menu rows name no tab, so this text is empty for them and their kind,
        // MenuItem, sets them apart.
        r.tab = c.tab.toString();
        r.group = c.group;
        r.caption = c.caption.toString();
        r.handler = c.handler.toString();
        r.kind = c.kind;
        // PortableText reads the key names the same way in every interface language. A row without
        // a shortcut yields an empty key sequence; at present only "离开锁定" has one, F12.
        r.shortcut = QKeySequence(c.shortcut.toString(), QKeySequence::PortableText);
        // Pictures, when shipped, are named after the button.
        r.icon = r.handler.endsWith(QLatin1String("Click")) ? r.handler.chopped(5) : r.handler;
        r.separatorBefore = c.separatorBefore;
        commands << r;
    }
    return commands;
}

// Puts together all that the ribbon is built from: the application button's caption, the tab to
// start on, the items, and a function that makes a key tip from a caption. The function captures
// nothing, so it can be stored and called long after this call has returned. The item list is
// built anew on each call, so changing a returned layout affects neither the table nor other
// layouts.
RibbonLayout MainRibbonLayout()
{
    // Key tips come from the initials of the captions' readings, as the lists are searched.
    return {MainApplicationCaption, MainStartTab, MainRibbonCommands(),
            [](const QString &caption) { return PinyinInitials(caption); }};
}
