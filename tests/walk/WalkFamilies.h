// The windows the keyboard walk goes through, each a family of walks: the two order windows
// ("业务开单", "外协开单"), the income and expense vouchers ("收入单", "开支单") and the sales
// list ("业务查询") with the order windows it opens.
#pragma once

#include "Walk.h"

// kind 0 "业务开单", 1 "外协开单".
FamilyMaker OrderWindowFamily(int kind);
// billType 0 "收入单", 1 "开支单".
FamilyMaker VoucherFamily(int billType);
// "业务查询" with three orders of today (two pending, one audited).
FamilyMaker SalesListFamily();
