#include "trade/cgjh.h"

#include "core/context.h"
#include "core/formats.h"
#include "core/partnerledger.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/formatsetters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace jxc::trade {

using namespace docframe;

TF_Cgjh_Add::TF_Cgjh_Add(QWidget *parent)
    : GoodsBrowser(cgjhKind(), QStringLiteral("TF_Cgjh_Add"), QStringLiteral("增加商品(采购进货)"), parent)
{
}

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget *parent)
    : LineDialog(cgjhKind(), QStringLiteral("TF_Cgjh_Sele"), QStringLiteral("商品信息(采购进货)"), parent)
{
}

// --- TF_Cgjh_Check -------------------------------------------------------------------------------

TF_Cgjh_Check::TF_Cgjh_Check(qint64 headerId, QWidget *parent) : QDialog(parent), m_id(headerId)
{
    setObjectName(QStringLiteral("TF_Cgjh_Check"));
    setWindowTitle(QStringLiteral("单据审核确认"));
    resize(520, 330);
    auto *group = new QGroupBox(QStringLiteral("待审核单据信息"), this);
    auto *g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    auto value = [group](const char *name) {
        auto *l = new QLabel(group);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(140);
        return l;
    };
    gl_djh = value("gl_djh");
    sh_rq = value("sh_rq");
    sh_yfje = value("sh_yfje");
    ghs_name = value("ghs_name");
    a_name = value("a_name");
    labYfje = makeLabel(group, QStringLiteral("应付金额："));
    labSfje = makeLabel(group, QStringLiteral("实付金额："));
    labYuan = makeLabel(group, QStringLiteral("元"));
    tsfje = new CurrencyEdit(group);
    tsfje->setObjectName(QStringLiteral("tsfje"));
    tsfje->setMaxTextLength(9);
    comJsfs = new CodeComboBox(group);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
    tnote = new QTextEdit(group);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setAcceptRichText(false);
    tnote->setFixedHeight(64);
    g->addWidget(makeLabel(group, QStringLiteral("单据编号：")), 0, 0, Qt::AlignRight);
    g->addWidget(gl_djh, 0, 1);
    g->addWidget(makeLabel(group, QStringLiteral("开单日期：")), 0, 2, Qt::AlignRight);
    g->addWidget(sh_rq, 0, 3);
    g->addWidget(makeLabel(group, QStringLiteral("供  货  商：")), 1, 0, Qt::AlignRight);
    g->addWidget(ghs_name, 1, 1);
    g->addWidget(labYfje, 1, 2, Qt::AlignRight);
    g->addWidget(sh_yfje, 1, 3);
    g->addWidget(makeLabel(group, QStringLiteral("操  作  员：")), 2, 0, Qt::AlignRight);
    g->addWidget(a_name, 2, 1);
    g->addWidget(labSfje, 2, 2, Qt::AlignRight);
    auto *paid = new QHBoxLayout;
    paid->addWidget(tsfje);
    paid->addWidget(labYuan);
    g->addLayout(paid, 2, 3);
    g->addWidget(makeLabel(group, QStringLiteral("结算方式：")), 3, 0, Qt::AlignRight);
    g->addWidget(comJsfs, 3, 1);
    g->addWidget(makeLabel(group, QStringLiteral("单据备注：")), 4, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(tnote, 4, 1, 1, 3);
    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("审核通过(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TF_Cgjh_Check::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Cgjh_Check::btnOKClick);
}

void TF_Cgjh_Check::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Cgjh_Check::formActivate()
{
    tnote->clear();
    setComboItems(comJsfs, fillJsfsCombo(QStringLiteral("cg")));
    const CgjhCheckValues v = readCgjhCheck(m_id);
    gl_djh->setText(v.number);
    ghs_name->setText(v.supplierName);
    sh_rq->setText(v.date);
    a_name->setText(v.operatorName);
    sh_yfje->setText(numberText(v.payable));
    setJeEditFormat(tsfje);
    tsfje->setValue(v.paid);
    tnote->setPlainText(v.note);
    comJsfs->setCurrentIndex(v.settlement);
    const bool cost = ctx().gShowCostPrice;
    for (QWidget *w : std::initializer_list<QWidget *>{labYfje, sh_yfje, labSfje, tsfje, labYuan})
        w->setVisible(cost);
}

void TF_Cgjh_Check::btnOKClick()
{
    if (ctx().zjews())
        tsfje->setValue(roundToDecimals(tsfje->value(), ctx().jews()));
    m_result = saveCheckedValue(m_id, tsfje->value(), comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex(),
                                tnote->toPlainText());
    // The dialog closes whatever the outcome.
    accept();
}

// --- TF_Cgjh -------------------------------------------------------------------------------------

TF_Cgjh::TF_Cgjh(QWidget *parent) : DocWindow(cgjhWindow(), parent) {}

GoodsBrowser *TF_Cgjh::createBrowser() { return new TF_Cgjh_Add(this); }

LineDialog *TF_Cgjh::createLineDialog() { return new TF_Cgjh_Sele(this); }

void TF_Cgjh::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    // Created for this audit and freed after it.
    TF_Cgjh_Check dialog(headerId, this);
    masterdata::runDialog(&dialog);
}

} // namespace jxc::trade
