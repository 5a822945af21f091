/*
 * Builds the select lists for printing from static tables, where a row pairs one column expression
 * with the alias each print kind gives it. PrintFieldItems picks the tables by kind and list, and
 * add copies the rows that have an alias in the kind's column. BuildPrintFieldList turns that
 * result into SQL text and PrintFieldAliases keeps just the names, so both follow the same items
 * in the same order. The tables are constant and nothing is kept between calls.
 */
#include "documents/PrintFields.h"

#include "shared/SqlDialect.h"

namespace {

using Items = QList<QPair<QString, QString>>;

// The document date's parts stand in the tables as these markers.
const char *const YearPart = "@year";
// The markers are compared by their text in expression, so a new one needs its own branch there or
// it would reach the SQL as it stands.
const char *const MonthPart = "@month";
const char *const DayPart = "@day";

// Turns a table entry into SQL text: the three date markers become dialect calls on billdate, and
// other entries pass through unchanged. Just OrderHead holds markers, so these branches serve the
// master lists of kinds 0 and 1.
QString expression(const char *expr)
{
    // The entry is made a QString first so that the comparisons below look at characters and not
    // at pointer values.
    const QString e = QString::fromUtf8(expr);
    if (e == QLatin1String(YearPart))
        return SqlYearText(QStringLiteral("billdate"));
    if (e == QLatin1String(MonthPart))
        return SqlMonthText(QStringLiteral("billdate"));
    if (e == QLatin1String(DayPart))
        return SqlDayText(QStringLiteral("billdate"));
    return e;
}

// A group: one expression per row and its alias in each column; null where a kind has none.
template <int Columns>
struct Row
{
    // A column prefixed with the table alias of the caller's query, or one of the date markers.
    // The prefixes differ by table: the document is a in OrderHead but b in StatementHead.
    const char *expr;
    // One alias per column of the group. Because the rows are aggregates, an alias left off the
    // end would become null and drop the field for that kind.
    const char *alias[Columns];
};

// Appends the rows of one table that have an alias in the given column. The compiler takes Columns
// and N from the table itself, but column is not checked and must lie between 0 and Columns - 1.
template <int Columns, size_t N>
void add(Items &out, const Row<Columns> (&rows)[N], int column)
{
    // Table order becomes list order. With OrderHead and column 1, the row for a.sjy_name has a
    // null alias, so a.department_name is followed directly by a.skfs_name.
    for (const Row<Columns> &r : rows)
        if (r.alias[column])
            out.append({expression(r.expr), QString::fromUtf8(r.alias[column])});
}

// These names are the same for the kinds that use them, so the table has a single column and is
// added with column 0 whatever the kind.
const Row<1> Digits[] = {
    {"a.qy1", {"千亿"}}, {"a.by1", {"百亿"}}, {"a.sy1", {"十亿"}}, {"a.yy1", {"亿"}},
    {"a.qw1", {"千万"}}, {"a.bw1", {"百万"}}, {"a.sw1", {"十万"}}, {"a.w1", {"万"}},
    {"a.q1", {"千"}},    {"a.b1", {"百"}},    {"a.s1", {"十"}},    {"a.y1", {"元"}},
    {"a.j1", {"角"}},    {"a.f1", {"分"}},
};

// Columns: kind 0, kind 1.
const Row<2> OrderHead[] = {
    {"a.billdate", {"开单日期", "开单日期"}},
    {"a.billcode", {"单据编号", "单据编号"}},
    {"a.op_name", {"开单人", "开单人"}},
    {"b.name", {"客户名称", "外协名称"}},
    {"b.tablecode", {"客户编号", "外协编号"}},
    {"a.linkman", {"联系人", "联系人"}},
    {"a.phone", {"联系电话", "联系电话"}},
    {"a.adr", {"地址", "地址"}},
    {"a.totalqty", {"总数量", "总数量"}},
    {"a.totalmarea", {"总面积", "总面积"}},
    {"a.totaltaxamt", {"总税额", "总税额"}},
    {"a.totalamt", {"业务金额", "外协金额"}},
    {"a.discamt", {"优惠金额", "优惠金额"}},
    {"a.factamt", {"实际金额", "实际金额"}},
    {"a.payamt", {"预收金额", "预付金额"}},
    {"a.jhfs_name", {"交货方式", "交货方式"}},
    {"a.jhfs_date", {"交货日期", "交货日期"}},
    {"a.ywy_name", {"业务员", "业务员"}},
    {"a.department_name", {"业务部门", "业务部门"}},
    {"a.sjy_name", {"设计员", nullptr}},
    {"a.skfs_name", {"收款方式", "付款方式"}},
    {"a.m_remark", {"备注", "备注"}},
    {"a.zf_name", {"作废人", "作废人"}},
    {"a.zfdate", {"作废时间", "作废时间"}},
    {"a.printqty", {"打印次数", "打印次数"}},
    {"a.sh_name", {"审核人", "审核人"}},
    {"a.shdate", {"审核时间", "审核时间"}},
    {"a.balance", {"业务余款", "外协余款"}},
    {YearPart, {"年", "年"}},
    {MonthPart, {"月", "月"}},
    {DayPart, {"日", "日"}},
    {"a.cnamt", {"大写人民币", "大写人民币"}},
};

// Columns: kinds 0 and 6, kinds 1 and 7.
const Row<2> OrderLine[] = {
    {"a.myprocessflag", {"外协标志", nullptr}},
    {"a.tablecode", {"编号", "编号"}},
    {"a.name", {"名称", "名称"}},
    {"a.goodsmodal", {"规格型号", "规格型号"}},
    {"c.name", {"单位", "单位"}},
    {"a.qty", {"数量", "数量"}},
    {"a.price", {"单价", "单价"}},
    {"a.amt", {"金额", "金额"}},
    {"a.d_remark", {"说明", "说明"}},
    {"a.texture_name", {"材料类型", "材料类型"}},
    {"a.workcontent", {"制作内容", "制作内容"}},
    {"a.craftwork_name", {"工艺要求", "工艺要求"}},
    {"a.bind_name", {"装订要求", "装订要求"}},
    {"a.parea_name", {"产地", "产地"}},
    {"a.brand_name", {"品牌", "品牌"}},
    {"a.color_name", {"颜色", "颜色"}},
    {"a.d_width", {"宽", "宽"}},
    {"a.d_height", {"高", "高"}},
    {"a.d_marea", {"面积", "面积"}},
    {"a.t_marea", {"总面积", "总面积"}},
    {"a.disc", {"折扣", "折扣"}},
    {"a.newprice", {"折后单价", "折后单价"}},
    {"a.taxrate", {"税率", "税率"}},
    {"a.taxamt", {"税额", "税额"}},
    {"a.costprice", {"成本价", nullptr}},
    {"a.costamt", {"成本金额", nullptr}},
    {"a.profit", {"毛利", nullptr}},
    {"a.suserdef1", {"自定义1", "自定义1"}},
    {"a.suserdef2", {"自定义2", "自定义2"}},
    {"a.suserdef3", {"自定义3", "自定义3"}},
    {"a.suserdef4", {"自定义4", "自定义4"}},
    {"a.suserdef5", {"自定义5", "自定义5"}},
    {"a.suserdef6", {"自定义6", "自定义6"}},
};

// Columns: kind 6, kind 7.
const Row<2> StatementHead[] = {
    {"b.companyid", {"客户ID", "外协ID"}},
    {"b.billdate", {"开单日期", "开单日期"}},
    {"b.billcode", {"单据编号", "单据编号"}},
    {"b.op_name", {"开单人", "开单人"}},
    {"d.name", {"客户名称", "外协名称"}},
    {"d.tablecode", {"客户编号", "外协编号"}},
    {"b.linkman", {"联系人", "联系人"}},
    {"b.phone", {"联系电话", "联系电话"}},
    {"b.adr", {"地址", "地址"}},
    {"b.totalqty", {"单据数量", "单据数量"}},
    {"b.totalmarea", {"单据面积", "单据面积"}},
    {"b.totaltaxamt", {"单据税额", "单据税额"}},
    {"b.totalamt", {"业务金额", "外协金额"}},
    {"b.discamt", {"优惠金额", "优惠金额"}},
    {"b.factamt", {"实际金额", "实际金额"}},
    {"b.payamt", {"预收金额", "预付金额"}},
    {"b.jhfs_name", {"交货方式", "交货方式"}},
    {"b.jhfs_date", {"交货日期", "交货日期"}},
    {"b.ywy_name", {"业务员", "业务员"}},
    {"b.department_name", {"业务部门", "业务部门"}},
    {"b.sjy_name", {"设计员", nullptr}},
    {"b.skfs_name", {"收款方式", "付款方式"}},
    {"b.m_remark", {"备注", "备注"}},
    {"b.zf_name", {"作废人", "作废人"}},
    {"b.zfdate", {"作废时间", "作废时间"}},
    {"b.sh_name", {"审核人", "审核人"}},
    {"b.shdate", {"审核时间", "审核时间"}},
    {"b.balance", {"业务余款", "外协余款"}},
};

// Columns: kinds 2, 3, 4, 5.
const Row<4> Charge[] = {
    {"b.name", {"客户名称", "外协名称", nullptr, nullptr}},
    {"b.tablecode", {"客户编号", "外协编号", nullptr, nullptr}},
    {"c.billdate", {"订单日期", "订单日期", nullptr, nullptr}},
    {"c.billcode", {"订单编号", "订单编号", nullptr, nullptr}},
    {"c.totalqty", {"总数量", "总数量", nullptr, nullptr}},
    {"c.totalmarea", {"总面积", "总面积", nullptr, nullptr}},
    {"c.totaltaxamt", {"总税额", "总税额", nullptr, nullptr}},
    {"c.totalamt", {"订单总额", "订单总额", nullptr, nullptr}},
    {"c.discamt", {"订单优惠", "订单优惠", nullptr, nullptr}},
    {"c.factamt", {"订单金额", "订单金额", nullptr, nullptr}},
    {"c.payamt", {"订单预收", "订单预付", nullptr, nullptr}},
    {"c.balance", {"订单余款", "订单余款", nullptr, nullptr}},
    {"c.jhfs_name", {"交货方式", "交货方式", nullptr, nullptr}},
    {"c.jhfs_date", {"交货日期", "交货日期", nullptr, nullptr}},
    {"c.ywy_name", {"业务员", "业务员", nullptr, nullptr}},
    {"c.department_name", {"业务部门", "业务部门", nullptr, nullptr}},
    {"c.sjy_name", {"设计员", nullptr, nullptr, nullptr}},
    {"c.m_remark", {"订单备注", "订单备注", nullptr, nullptr}},
    {"a.billdate", {"收款日期", "付款日期", "收款日期", "付款日期"}},
    {"a.billcode", {"收款单号", "付款单号", "收款单号", "付款单号"}},
    {"a.op_name", {"开单人", "开单人", "开单人", "开单人"}},
    {"a.linkman", {"联系人", "联系人", nullptr, nullptr}},
    {"a.phone", {"联系电话", "联系电话", nullptr, nullptr}},
    {"a.adr", {"地址", "地址", nullptr, nullptr}},
    {"a.jskm_name", {"收款项目", "付款项目", "收款项目", "付款项目"}},
    {"a.s_amt", {"收款金额", nullptr, "收款金额", nullptr}},
    {"a.f_amt", {nullptr, "付款金额", nullptr, "付款金额"}},
    {"a.skr_name", {"收款人", "付款人", "收款人", "付款人"}},
    {"a.skfs_name", {"收款方式", "付款方式", "收款方式", "付款方式"}},
    {"a.fplb_name", {"发票类别", "发票类别", "发票类别", "发票类别"}},
    {"a.fplb_no", {"发票号码", "发票号码", "发票号码", "发票号码"}},
    {"a.m_remark", {"收款备注", "付款备注", "收款备注", "付款备注"}},
    {"a.printqty", {"打印次数", "打印次数", "打印次数", "打印次数"}},
    {"a.sh_name", {"审核人", "审核人", "审核人", "审核人"}},
    {"a.shdate", {"审核时间", "审核时间", "审核时间", "审核时间"}},
    {"a.cnamt", {"大写人民币", "大写人民币", "大写人民币", "大写人民币"}},
};

} // namespace

// Collects the items by value, so the caller owns the list. The tables for one kind are appended
// one after another, and a field's place depends on that order.
QList<QPair<QString, QString>> PrintFieldItems(int kind, int lines)
{
    Items out;
    // Just 0 asks for the master list; a negative number counts as the line list as much as 1
    // does.
    const bool master = lines == 0;
    // Each group of cases maps its kinds onto the columns of its tables by subtracting the first
    // kind of the group, so the columns must stay in kind order.
    switch (kind) {
    case 0:
    case 1:
        // Kinds 0 and 1 are themselves the column numbers of both order tables, so kind goes in
        // without an offset.
        if (master)
            add(out, OrderHead, kind);
        else
            add(out, OrderLine, kind);
        // Standing after the choice, the digit fields end both the master and the line list of an
        // order. Their a. prefix must therefore be valid in both queries.
        add(out, Digits, 0);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // These kinds have no line list: with lines other than 0 the result stays empty.
        if (master) {
            // Kinds 2 to 5 become columns 0 to 3. Kind 4, for example, reads column 2, where the
            // rows on b and c are null, so its list starts with a.billdate as 收款日期.
            add(out, Charge, kind - 2);
            add(out, Digits, 0);
        }
        break;
    case 6:
    case 7:
        // A statement has one flat list that holds document and line fields together, and no
        // separate line list.
        if (master) {
            // The document part reads from b and d and the line part from a and c, so a query
            // using this list must define all four. Its document totals are named 单据数量, 单据面积 and
            // 单据税额, which keeps them apart from 数量, 总面积 and 税额 in OrderLine.
            add(out, StatementHead, kind - 6);
            add(out, OrderLine, kind - 6);
        }
        break;
    // An unknown kind leaves the list empty.
    default:
        break;
    }
    return out;
}

QString BuildPrintFieldList(int kind, int lines)
{
    QStringList items;
    for (const auto &[expr, alias] : PrintFieldItems(kind, lines))
        items.append(expr + QStringLiteral(" as ") + alias);
    // Joining an empty list gives an empty text, which a caller has to expect for a kind without
    // that list.
    return items.join(QLatin1Char(','));
}

// Reads the same items as the select list, so position n here names column n of the query built
// for the same kind and lines.
QStringList PrintFieldAliases(int kind, int lines)
{
    QStringList aliases;
    for (const auto &item : PrintFieldItems(kind, lines))
        aliases.append(item.second);
    return aliases;
}
