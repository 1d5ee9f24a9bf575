/*
 * Lets the user pick a target class and a placement, then asks the class logic to move the source
 * class there. The caller sets the source key before showing the dialog, since each showing reads
 * its name and reloads the tree. The tree's selection feeds m_targetKey through selectNode, and OK
 * passes both keys on; a negative target key means that nothing is selected.
 */
#include "masterdata/goods/spxxglmove.h"

#include "masterdata/listwindow.h"
#include "ui/classtree.h"
#include "ui/texttone.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

TF_Spxxgl_Move::TF_Spxxgl_Move(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Move"));
    setWindowTitle(QStringLiteral("商品类别移动"));

    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    lblSource = new QLabel(this);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    lblSource->setStyleSheet(QStringLiteral("font-weight:bold;"));
    comPlacement = new QComboBox(this);
    comPlacement->setObjectName(QStringLiteral("comPlacement"));
    // The order of these texts must match the values of MovePlacement, because placement() casts
    // the row index straight to that type.
    comPlacement->addItems(movePlacementTexts());
    comPlacement->setCurrentIndex(0);
    lblTarget = new QLabel(this);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    setTextTone(lblTarget, TextTone::Warning, QStringLiteral("font-weight:bold;"));
    tvClass = new GoodsClassTree(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setMinimumSize(320, 300);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(caption(QStringLiteral("将商品类别：")), 0, 0);
    grid->addWidget(lblSource, 0, 1);
    grid->addWidget(caption(QStringLiteral("移动到下面选中类别的：")), 1, 0);
    grid->addWidget(comPlacement, 1, 1);
    grid->addWidget(caption(QStringLiteral("所选类别：")), 2, 0);
    grid->addWidget(lblTarget, 2, 1);
    grid->setColumnStretch(1, 1);

    btnOK = formButton(this, "btnOK", QStringLiteral("确定移动"));
    btnCancel = formButton(this, "btnCancel", QStringLiteral("取消"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->addLayout(grid);
    v->addWidget(tvClass, 1);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Move::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This keeps key and label in step with the tree, whether the selection is changed by mouse,
    // keyboard or code.
    connect(tvClass, &GoodsClassTree::currentClassChanged, this, &TF_Spxxgl_Move::selectNode);
}

// A combo box without a current row reports -1, which is raised to 0, the first placement.
MovePlacement TF_Spxxgl_Move::placement() const { return MovePlacement(std::max(0, comPlacement->currentIndex())); }

void TF_Spxxgl_Move::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window does not reload the tree, so the chosen target survives.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Move::formActivate()
{
    lblSource->setText(GoodsClassLogic::classOfKey(m_sourceKey).name.trimmed());
    // Reloading selects the root, which becomes the target as if clicked.
    tvClass->reload();
    // Called directly so that the target is set whether or not the reload emitted
    // currentClassChanged.
    selectNode(tvClass->currentKey());
}

void TF_Spxxgl_Move::selectNode(int key)
{
    m_targetKey = key;
    // A negative key clears the label without a lookup.
    lblTarget->setText(key < 0 ? QString() : GoodsClassLogic::classOfKey(key).name.trimmed());
}

void TF_Spxxgl_Move::btnOKClick()
{
    // Without a target the click does nothing and the dialog stays open.
    if (m_targetKey < 0)
        return;
    // A move that does not succeed also leaves the dialog open, so another class or placement can
    // be tried.
    if (m_logic.moveClass(m_sourceKey, m_targetKey, placement()))
        accept();
}

} // namespace jxc::masterdata
