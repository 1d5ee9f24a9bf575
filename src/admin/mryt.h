// The tip of the day TF_Mryt ("每日一贴"), shown after the login (when
// cs_mryt is not off) and from the help window.
#pragma once

#include "admin/mrytlogic.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace jxc::admin {

class TF_Mryt : public QDialog {
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget *parent = nullptr);

    const MrytLogic &logic() const { return m_logic; }
    QString hintText() const;

public Q_SLOTS:
    void btnNextClick();
    void btnPrevClick();
    void btnExitClick();

    // Every way of leaving (退出, Esc, the close box) stores "启动时显示".
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();
    void showHint();

    MrytLogic m_logic;
    QLabel *imgTip = nullptr;
    QLabel *lTip = nullptr;
    QCheckBox *chkShow = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnExit = nullptr;
};

// Shows the tip of the day modally; the window is created once and kept.
// What the shell's showTipOfDay hook and the help window call.
void showTipOfDay(QWidget *parent);

} // namespace jxc::admin
