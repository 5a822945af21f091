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
