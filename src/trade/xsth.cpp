#include "trade/xsth.h"

#include "core/context.h"
#include "core/formats.h"
#include "core/kcpdlock.h"
#include "core/prompt.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
#include "trade/spxs.h"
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

namespace {
const QString kPriceTag = QStringLiteral("xsth");
} // namespace

TF_Xsth_Add::TF_Xsth_Add(QWidget *parent)
    : GoodsBrowser(xsthKind(), QStringLiteral("TF_Xsth_Add"), QStringLiteral("增加商品(销售退货)"), parent)
{
}

TF_Xsth_Sele::TF_Xsth_Sele(QWidget *parent)
    : LineDialog(xsthKind(), QStringLiteral("TF_Xsth_Sele"), QStringLiteral("商品信息(销售退货)"), parent)
{
    TF_Price::registerCaller(kPriceTag, [this](double price) { takePrice(price); });
}

TF_Xsth_Sele::~TF_Xsth_Sele() { TF_Price::unregisterCaller(kPriceTag); }

double xsthPickPrice(QWidget *parent, const QString &goods)
{
    LoginContext &c = ctx();
    c.gSubTag = kPriceTag;
    TF_Price picker(parent);
    picker.setGoods(goods);
    masterdata::runDialog(&picker);
    c.gSubTag.clear();
    return -1;
}

// --- TF_Xsth_Check -------------------------------------------------------------------------------

TF_Xsth_Check::TF_Xsth_Check(qint64 headerId, QWidget *parent) : QDialog(parent), m_id(headerId)
{
    setObjectName(QStringLiteral("TF_Xsth_Check"));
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
    labYfje = makeLabel(group, QStringLiteral("应收金额："));
    labSfje = makeLabel(group, QStringLiteral("实收金额："));
    labYuan = makeLabel(group, QStringLiteral("元"));
    tssje = new CurrencyEdit(group);
    tssje->setObjectName(QStringLiteral("tssje"));
    tssje->setMaxTextLength(9);
    tssje->setStyleSheet(QStringLiteral("color:red"));
    tnote = new QTextEdit(group);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setAcceptRichText(false);
    tnote->setFixedHeight(64);
    g->addWidget(makeLabel(group, QStringLiteral("单据编号：")), 0, 0, Qt::AlignRight);
    g->addWidget(gl_djh, 0, 1);
    g->addWidget(makeLabel(group, QStringLiteral("客户名称：")), 0, 2, Qt::AlignRight);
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
    paid->addWidget(tssje);
    paid->addWidget(labYuan);
    g->addLayout(paid, 3, 3);
    g->addWidget(makeLabel(group, QStringLiteral("结算方式：")), 4, 2, Qt::AlignRight);
    g->addWidget(makeLabel(group, QStringLiteral("余款记入应收帐款")), 4, 3);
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
    connect(btnOK, &QPushButton::clicked, this, &TF_Xsth_Check::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Xsth_Check::btnOKClick);
}

void TF_Xsth_Check::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Xsth_Check::formActivate()
{
    tnote->clear();
    const XsthCheckValues v = readXsthCheck(m_id);
    gl_djh->setText(v.number);
    ghs_name->setText(v.customerName);
    sh_rq->setText(v.date);
    ck_name->setText(v.warehouseName);
    u_name->setText(v.handlerName);
    a_name->setText(v.operatorName);
    sh_yfje->setText(numberText(v.due));
    setJeEditFormat(tssje);
    tssje->setValue(v.refund);
    tnote->setPlainText(v.note);
    const bool prices = ctx().gShowSalePrice;
    for (QWidget *w : std::initializer_list<QWidget *>{labYfje, sh_yfje, labSfje, tssje, labYuan})
        w->setVisible(prices);
}

void TF_Xsth_Check::btnOKClick()
{
    m_result = saveXsthChecked(m_id, tssje->value(), tnote->toPlainText());
    // The dialog closes whatever the outcome.
    accept();
}

// --- TF_Xsth -------------------------------------------------------------------------------------

TF_Xsth::TF_Xsth(QWidget *parent) : DocWindow(xsthWindow(), parent) {}

GoodsBrowser *TF_Xsth::createBrowser() { return new TF_Xsth_Add(this); }

LineDialog *TF_Xsth::createLineDialog() { return new TF_Xsth_Sele(this); }

void TF_Xsth::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    // The count guard first: a refused return opens no dialog.
    const XsthCheckValues v = readXsthCheck(headerId);
    const QString guard = checkKcpdBeforeAudit(v.number, v.date);
    if (guard != kGuardOk) {
        prompt().information(guard, kTitleSystem, PromptIcon::Information);
        return;
    }
    TF_Xsth_Check dialog(headerId, this);
    masterdata::runDialog(&dialog);
}

} // namespace jxc::trade
