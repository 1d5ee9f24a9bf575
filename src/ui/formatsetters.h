// The ten format setters: they give amount and quantity editors, grid
// columns and grid footers the decimals and display patterns that the system
// parameters choose (amounts: cs_xsws decimals, with "￥" unless cs_cs003 is
// on; quantities: cs_cbjs decimals; footers of amounts never carry the
// sign). The patterns come from core/formats.h.
//
// With decimals outside 0..6 the column and footer setters change nothing,
// and the editor setters set only the decimals and the maximum length.
// A null editor or column is ignored.
#pragma once

namespace jxc {

class CurrencyEdit;
class GridColumn;

void setJeEditFormat(CurrencyEdit *edit);      // amount editor
void setJeColumnFormat(GridColumn *column);    // amount column: currency, amount pattern
void setJeFooterFormat(GridColumn *column);    // amount footer pattern
void setSlEditFormat(CurrencyEdit *edit);      // quantity editor
void setSlColumnFormat(GridColumn *column);    // quantity column
void setSlFooterFormat(GridColumn *column);    // quantity footer
// The same for the columns of banded grids.
void setJeBandColumnFormat(GridColumn *column);
void setJeBandFooterFormat(GridColumn *column);
void setSlBandColumnFormat(GridColumn *column);
void setSlBandFooterFormat(GridColumn *column);

} // namespace jxc
