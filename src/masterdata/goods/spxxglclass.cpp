/*
 * Lets the operator pick one goods class from a tree, with ctx().gSeleKey as the channel in both
 * directions. showEvent takes the incoming text out of that shared key, clicks in the tree fill
 * m_code, and btnOKClick writes m_code back. As the key is overwritten, a caller must set it
 * before each show and read it right after the dialog closes.
 */
#include "masterdata/goods/spxxglclass.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/goods/goodsclasslogic.h"
#include "masterdata/listwindow.h"
#include "ui/classtree.h"
#include "ui/texttone.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

TF_Spxxgl_Class::TF_Spxxgl_Class(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Class"));
    setWindowTitle(QStringLiteral("修改商品类别"));

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblClass = new QLabel(this);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    setTextTone(lblClass, TextTone::Warning, QStringLiteral("font-weight:bold;"));
    tvClass = new GoodsClassTree(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setMinimumSize(300, 320);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择商品个数："), this), 0, 0, Qt::AlignRight);
    grid->addWidget(lblCount, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择商品类别："), this), 1, 0, Qt::AlignRight);
    grid->addWidget(lblClass, 1, 1);
    grid->setColumnStretch(1, 1);

    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnExit});

    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(tvClass, 1);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Class::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_Class::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Spxxgl_Class::btnOKClick);
    connect(tvClass, &GoodsClassTree::currentClassChanged, this, &TF_Spxxgl_Class::classClicked);
}

void TF_Spxxgl_Class::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    lblCount->setText(ctx().gSeleKey);
    // Emptied as soon as it is read, so the count cannot later be taken for a class code.
    ctx().gSeleKey.clear();
    // The reload comes before the two clears, so a class reported while the tree is rebuilt does
    // not survive as a choice.
    tvClass->reload();
    // Nothing is chosen until a class is clicked.
    lblClass->clear();
    m_code.clear();
}

void TF_Spxxgl_Class::classClicked(int key)
{
    const GoodsClass c = GoodsClassLogic::classOfKey(key);
    lblClass->setText(c.name.trimmed());
    // A key without a stored class empties the code, and btnOKClick then refuses to close.
    m_code = c.exists() ? c.sn : QString();
}

void TF_Spxxgl_Class::btnOKClick()
{
    if (m_code.isEmpty()) {
        prompt().information(kChooseGoodsClassText);
        return;
    }
    ctx().gSeleKey = m_code;
    accept();
}

void TF_Spxxgl_Class::reject()
{
    // Esc, the exit button and closing the window all end here, so the caller finds an empty key.
    // accept() does not pass this way, which keeps the code written by btnOKClick.
    ctx().gSeleKey.clear();
    QDialog::reject();
}

} // namespace jxc::masterdata
