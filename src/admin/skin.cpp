/*
 * Dialog that previews skins while the operator moves through a list and stores the choice on
 * confirmation. Picking a name goes straight to SkinManager::changeSkin(), so the whole
 * application changes before anything is stored. Closing without confirming leaves the preview in
 * force; the next opening of the dialog brings back the stored skin in formActivate().
 */
#include "admin/skin.h"

#include "admin/adminwidgets.h"
#include "admin/skinmanager.h"
#include "core/base/context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace jxc::admin {

TF_Skin::TF_Skin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Skin"));
    setWindowTitle(QStringLiteral("更换皮肤"));

    auto *caption = new QLabel(QStringLiteral("请选择皮肤："), this);
    comSkin = new QComboBox(this);
    comSkin->setObjectName(QStringLiteral("comSkin"));
    // Filled before the signal is connected: adding items to an empty list selects the first one,
    // which would otherwise apply that skin at once.
    comSkin->addItems(skinNames());
    comSkin->setMaxVisibleItems(16);
    comSkin->setMinimumWidth(240);
    btnOK = adminButton(this, "btnOK", QStringLiteral("确定更换"), 0);

    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(comSkin, 1);
    auto *buttons = dialogButtonRow({btnOK});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 16);
    v->addLayout(row);
    v->addSpacing(12);
    v->addLayout(buttons);
    // The size follows the contents but is at least 400 wide; the 0 sets no lower limit for the
    // height.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));

    connect(comSkin, &QComboBox::currentIndexChanged, this, &TF_Skin::comSkinPropertiesChange);
    connect(btnOK, &QPushButton::clicked, this, &TF_Skin::btnOKClick);
}

void TF_Skin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Skin::formActivate()
{
    // The operator's stored skin is selected and, when another one is
    // showing (chosen earlier without "确定更换"), put back in force, so the
    // list and the look agree.
    const QString stored = SkinManager::operatorSkinName(ctx().gAdminName);
    {
        // Without the blocker, selecting the stored name would run comSkinPropertiesChange(). A
        // stored name that is not in the list gives index -1, which leaves nothing selected.
        const QSignalBlocker block(comSkin);
        comSkin->setCurrentIndex(comSkin->findText(stored));
    }
    if (stored != SkinManager::instance().currentSkin())
        SkinManager::instance().changeSkin(stored);
}

void TF_Skin::comSkinPropertiesChange()
{
    const QString name = comSkin->currentText();
    // The text is empty when nothing is selected. The comparison avoids loading the skin again
    // when it is already the current one.
    if (!name.isEmpty() && name != SkinManager::instance().currentSkin())
        SkinManager::instance().changeSkin(name);
}

void TF_Skin::btnOKClick()
{
    const QString name = comSkin->currentText();
    // With nothing selected the stored skin stays untouched, yet the dialog still closes as
    // accepted.
    if (!name.isEmpty())
        SkinManager::storeOperatorSkin(ctx().gAdminName, name);
    accept();
}

} // namespace jxc::admin
