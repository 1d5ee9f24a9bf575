#include "trade/cgth.h"

#include "core/context.h"
#include "core/formats.h"
#include "core/kcpdlock.h"
#include "core/prompt.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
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

TF_Cgth_Add::TF_Cgth_Add(QWidget *parent)
    : GoodsBrowser(cgthKind(), QStringLiteral("TF_Cgth_Add"), QStringLiteral("增加商品(采购退货)"), parent)
{
}

TF_Cgth_Sele::TF_Cgth_Sele(QWidget *parent)
    : LineDialog(cgthKind(), QStringLiteral("TF_Cgth_Sele"), QStringLiteral("商品信息(采购退货)"), parent)
{
}

// --- TF_Cgth_Check -------------------------------------------------------------------------------

TF_Cgth_Check::TF_Cgth_Check(qint64 headerId, QWidget *parent) : QDialog(parent), m_id(headerId)
{
    setObjectName(QStringLiteral("TF_Cgth_Check"));
    setWindowTitle(QStringLiteral("单据审核确认"));
    resize(540, 330);
    auto *group = new QGroupBox(QStringLiteral("待审核单据信息"), this);
    auto *g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    auto value = [group](const char *name) {
        auto *l = new QLabel(group);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(150);
        return l;
    };
    gl_djh = value("gl_djh");
    sh_rq = value("sh_rq");
    u_name = value("u_name");
    sh_yfje = value("sh_yfje");
    ghs_name = value("ghs_name");
    ck_name = value("ck_name");
    a_name = value("a_name");
    labYfje = makeLabel(group, QStringLiteral("应付金额："));
    labSfje = makeLabel(group, QStringLiteral("实付金额："));
    labYuan = makeLabel(group, QStringLiteral("元"));
    tsfje = new CurrencyEdit(group);
    tsfje->setObjectName(QStringLiteral("tsfje"));
    tsfje->setMaxTextLength(9);
    tnote = new QTextEdit(group);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setAcceptRichText(false);
    tnote->setFixedHeight(64);
    g->addWidget(makeLabel(group, QStringLiteral("单据编号：")), 0, 0, Qt::AlignRight);
    g->addWidget(gl_djh, 0, 1);
    g->addWidget(makeLabel(group, QStringLiteral("供  货  商：")), 0, 2, Qt::AlignRight);
    g->addWidget(ghs_name, 0, 3);
    g->addWidget(makeLabel(group, QStringLiteral("开单日期：")), 1, 0, Qt::AlignRight);
    g->addWidget(sh_rq, 1, 1);
    g->addWidget(makeLabel(group, QStringLiteral("仓库名称：")), 1, 2, Qt::AlignRight);
    g->addWidget(ck_name, 1, 3);
    g->addWidget(makeLabel(group, QStringLiteral("经  办  人：")), 2, 0, Qt::AlignRight);
    g->addWidget(u_name, 2, 1);
    g->addWidget(makeLabel(group, QStringLiteral("操  作  员：")), 2, 2, Qt::AlignRight);
    g->addWidget(a_name, 2, 3);
    g->addWidget(labYfje, 3, 0, Qt::AlignRight);
    g->addWidget(sh_yfje, 3, 1);
    g->addWidget(labSfje, 3, 2, Qt::AlignRight);
    auto *paid = new QHBoxLayout;
    paid->addWidget(tsfje);
    paid->addWidget(labYuan);
    g->addLayout(paid, 3, 3);
    g->addWidget(makeLabel(group, QStringLiteral("结算方式：")), 4, 2, Qt::AlignRight);
    g->addWidget(makeLabel(group, QStringLiteral("余款记入应付帐款")), 4, 3);
    g->addWidget(makeLabel(group, QStringLiteral("单据备注：")), 5, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(tnote, 5, 1, 1, 3);
    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("审核通过(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TF_Cgth_Check::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Cgth_Check::btnOKClick);
}

void TF_Cgth_Check::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Cgth_Check::formActivate()
{
    tnote->clear();
    const CgthCheckValues v = readCgthCheck(m_id);
    gl_djh->setText(v.number);
    ghs_name->setText(v.supplierName);
    sh_rq->setText(v.date);
    ck_name->setText(v.warehouseName);
    u_name->setText(v.handlerName);
    a_name->setText(v.operatorName);
    sh_yfje->setText(numberText(v.value));
    setJeEditFormat(tsfje);
    tsfje->setValue(v.refund);
    tnote->setPlainText(v.note);
    const bool cost = ctx().gShowCostPrice;
    for (QWidget *w : std::initializer_list<QWidget *>{labYfje, sh_yfje, labSfje, tsfje, labYuan})
        w->setVisible(cost);
}

void TF_Cgth_Check::btnOKClick()
{
    if (ctx().zjews())
        tsfje->setValue(roundToDecimals(tsfje->value(), ctx().jews()));
    m_result = saveCgthChecked(m_id, tsfje->value(), tnote->toPlainText());
    // The dialog closes whatever the outcome.
    accept();
}

// --- TF_Cgth -------------------------------------------------------------------------------------

TF_Cgth::TF_Cgth(QWidget *parent) : DocWindow(cgthWindow(), parent) {}

GoodsBrowser *TF_Cgth::createBrowser() { return new TF_Cgth_Add(this); }

LineDialog *TF_Cgth::createLineDialog() { return new TF_Cgth_Sele(this); }

void TF_Cgth::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    // The count guard first: a refused document opens no dialog.
    const CgthCheckValues v = readCgthCheck(headerId);
    const QString guard = checkKcpdBeforeAudit(v.number, v.date);
    if (guard != kGuardOk) {
        prompt().information(guard, kTitleSystem, PromptIcon::Information);
        return;
    }
    TF_Cgth_Check dialog(headerId, this);
    masterdata::runDialog(&dialog);
}

} // namespace jxc::trade
