// Small builders shared by the pieces of the document window (docwindow*.cpp).
#pragma once

#include "docframe/docdescriptor.h"

#include <QDate>
#include <QFrame>
#include <QString>
#include <QToolButton>

namespace jxc::docframe::detail {

// Gives the window's source files ready-made tool buttons and hidden floating panels, the column
// list of a partner grid and the date text for prints. Everything is inline, so several source
// files can include it without duplicate definitions.
inline QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(false);
    return b;
}

inline QFrame *floatingPanel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true);
    // The #name selector keeps the border and background off child widgets; a plain QFrame rule
    // would also hit labels, which are QFrames too.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(window); border: 1px solid #7a8ca5; }").arg(name));
    f->hide();
    return f;
}

inline ColumnDefs partnerColumns(const PartnerDef &p)
{
    // No table means no partner list, hence no columns.
    if (p.table.isEmpty())
        return {};
    return {column(p.code, QStringLiteral("编号"), 70, ColumnRole::Text, ColumnFooter::Count),
            column(p.name, p.listColumnCaption, 150),
            column(p.contact, QStringLiteral("联系人"), 70),
            column(p.tele, QStringLiteral("联系电话"), 100),
            column(p.address, QStringLiteral("联系地址"), 160),
            column(p.typeName, p.kind == PartnerKind::Customer ? QStringLiteral("客户类型") : QStringLiteral("供货商类型"),
                   80)};
}

// An invalid date gives an empty text.
inline QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace jxc::docframe::detail
