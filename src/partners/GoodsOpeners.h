// The product windows that lower folders open: the product editor behind the two-column
// picker's add button.
#pragma once

void RegisterGoodsOpeners();
