/*
 * Carries the number settings of the system parameters over to editors, grid columns and footers.
 * Each public setter picks a number kind and a decimals parameter and passes them to one of three
 * helpers, which fetch the pattern and apply it. The parameters are read at each call, so a
 * changed one reaches a control only when its setter runs again.
 */
#include "ui/formatsetters.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

namespace jxc {

namespace {

void setEditFormat(CurrencyEdit *edit, NumberKind kind, int decimals)
{
    if (!edit)
        return;
    edit->setDecimalPlaces(decimals);
    edit->setMaxTextLength(editMaxLength(decimals));
    // The pattern is empty for decimals out of range; the editor then keeps its display format,
    // though its decimals and length are already set.
    const QString pattern = displayPattern(kind, decimals, ctx().noCurrencySign());
    if (!pattern.isEmpty())
        edit->setDisplayFormat(pattern);
}

void setColumnFormat(GridColumn *column, NumberKind kind, int decimals)
{
    if (!column)
        return;
    const QString pattern = displayPattern(kind, decimals, ctx().noCurrencySign());
    // Leaves before setCurrency(), so a column without a pattern stays wholly unchanged rather
    // than half switched.
    if (pattern.isEmpty())
        return;
    column->setCurrency(true);
    column->setDisplayFormat(pattern);
}

void setFooterFormat(GridColumn *column, NumberKind kind, int decimals)
{
    if (!column)
        return;
    const QString pattern = displayPattern(kind, decimals, ctx().noCurrencySign());
    if (!pattern.isEmpty())
        column->setFooterFormat(pattern);
}

} // namespace

void setJeEditFormat(CurrencyEdit *edit) { setEditFormat(edit, NumberKind::Amount, ctx().xsws()); }
void setJeColumnFormat(GridColumn *column) { setColumnFormat(column, NumberKind::Amount, ctx().xsws()); }
// Footers have a kind of their own because their pattern omits the currency sign that amount cells
// may show.
void setJeFooterFormat(GridColumn *column) { setFooterFormat(column, NumberKind::AmountFooter, ctx().xsws()); }
void setSlEditFormat(CurrencyEdit *edit) { setEditFormat(edit, NumberKind::Quantity, ctx().cbjs()); }
void setSlColumnFormat(GridColumn *column) { setColumnFormat(column, NumberKind::Quantity, ctx().cbjs()); }
void setSlFooterFormat(GridColumn *column) { setFooterFormat(column, NumberKind::Quantity, ctx().cbjs()); }
void setJeBandColumnFormat(GridColumn *column) { setJeColumnFormat(column); }
void setJeBandFooterFormat(GridColumn *column) { setJeFooterFormat(column); }
void setSlBandColumnFormat(GridColumn *column) { setSlColumnFormat(column); }
void setSlBandFooterFormat(GridColumn *column) { setSlFooterFormat(column); }

} // namespace jxc
