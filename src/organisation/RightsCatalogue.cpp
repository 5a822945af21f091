/*
 * Holds the two ordered name lists and turns a pair of module and operation numbers into a
 * seven-character code and back. A name's position in its list is its number, so moving an entry
 * would put another caption on codes already stored. Both directions apply the same limits, so a
 * code built here parses back to the pair it came from.
 */
#include "organisation/RightsCatalogue.h"

const QStringList &RightsModuleNames()
{
    static const QStringList names = {
        QStringLiteral("系统字典"), QStringLiteral("计量单位"), QStringLiteral("部门目录"),
        QStringLiteral("员工目录"), QStringLiteral("产品分类"), QStringLiteral("产品目录"),
        QStringLiteral("导入产品"), QStringLiteral("客户分类"), QStringLiteral("客户目录"),
        QStringLiteral("导入客户"), QStringLiteral("外协分类"), QStringLiteral("外协目录"),
        QStringLiteral("导入外协"), QStringLiteral("业务开单"), QStringLiteral("业务查询"),
        QStringLiteral("外协开单"), QStringLiteral("外协查询"), QStringLiteral("业务收款"),
        QStringLiteral("业务付款"), QStringLiteral("收入单"), QStringLiteral("开支单"),
        QStringLiteral("收付款查询"), QStringLiteral("业务对账明细"), QStringLiteral("业务汇总统计"),
        QStringLiteral("员工业务统计"), QStringLiteral("外协对账明细"), QStringLiteral("外协汇总统计"),
        QStringLiteral("员工外协统计"), QStringLiteral("财务收支明细"), QStringLiteral("月度汇总统计"),
        QStringLiteral("打印配置"), QStringLiteral("备份数据"), QStringLiteral("恢复数据"),
        QStringLiteral("压缩数据"), QStringLiteral("表格列配置"), QStringLiteral("权限设置"),
    };
    return names;
}

const QStringList &RightsOperationNames()
{
    static const QStringList names = {
        QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
        QStringLiteral("导出"), QStringLiteral("打印"), QStringLiteral("审核"), QStringLiteral("反审核"),
        QStringLiteral("作废"), QStringLiteral("反作废"),
    };
    return names;
}

QString RightsCode(int module, int operation)
{
    if (module < 1 || module > RightsModuleCount || operation < FirstRightsOperation
        || operation > LastRightsOperation)
        return {};
    // The zero padding keeps the width fixed, which the slicing in ParseRightsCode relies on:
    // module 7 and operation 2 give "01" + "007" + "02".
    return RightsGroup + QStringLiteral("%1%2").arg(module, 3, 10, QLatin1Char('0'))
                             .arg(operation, 2, 10, QLatin1Char('0'));
}

bool ParseRightsCode(const QString &code, int *module, int *operation)
{
    if (code.size() != 7 || !code.startsWith(RightsGroup))
        return false;
    // toInt would also accept a sign or leading blanks, as in "+12", so every character has to be
    // an ASCII digit first.
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int m = code.mid(2, 3).toInt();
    const int o = code.mid(5, 2).toInt();
    if (m < 1 || m > RightsModuleCount || o < FirstRightsOperation || o > LastRightsOperation)
        return false;
    // Either pointer may be null when the caller wants only the other number or just the verdict.
    if (module)
        *module = m;
    if (operation)
        *operation = o;
    return true;
}
