// The windows the keyboard walk goes through, each a family of walks: the two order windows
// ("业务开单", "外协开单"), the income and expense vouchers ("收入单", "开支单") and the sales
// list ("业务查询") with the order windows it opens.
#pragma once

#include "Walk.h"

// kind 0 "业务开单", 1 "外协开单" (with sales lines waiting for outside work, for 待外协明细).
FamilyMaker OrderWindowFamily(int kind);
// billType 0 "收入单", 1 "开支单".
FamilyMaker VoucherFamily(int billType);
// "业务查询" with three orders of today (two pending, one audited), with the order windows it
// opens (修改单据, and 业务开单 by 复制单据) and the receipt of 业务收款.
FamilyMaker SalesListFamily();
// "外协付款": the list of audited outsourcing orders with a balance (two of today), and the
// payment (本次付款) it opens against one.
FamilyMaker PaymentsFamily();
// The editors of the 基础数据 tab by kind (kind modulo 7): 客户目录, 外协目录, 产品目录, 员工目录,
// 计量单位, 部门目录, 系统字典, each reached from its list.
FamilyMaker MasterDataFamily(int kind);
// The whole program: the window or dialog a ribbon command opens (command modulo the commands
// that open one), walked with the rules that hold in every window.
FamilyMaker ProgramFamily(int command);
