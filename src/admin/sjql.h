// The data clean-up window TF_Sjql ("软件数据清理(系统初始化)"): the first
// page chooses between the getting-started wizard and the clean-up by hand,
// the second cleans up ("保留基本信息" or "删除所有数据(admin密码为空)").
// The logic is core/cleanup.h.
#pragma once

#include "core/sets/cleanup.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace jxc::admin {

class TF_Guide;

class TF_Sjql : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget *parent = nullptr);

    int currentPage() const;
    TF_Guide *guide();
    // How the wizard is shown: exec() unless replaced (tests).
    void setGuideShow(std::function<void(QDialog *)> show) { m_showGuide = std::move(show); }

public Q_SLOTS:
    void btnOK1Click();  // F5: the first page's choice
    void btnOK2Click();  // F6: the clean-up
    void btnExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    QWidget *buildFirstPage();
    QWidget *buildSecondPage();

    QStackedWidget *pcMain = nullptr;
    QRadioButton *rbManual = nullptr;
    QRadioButton *rbGuide = nullptr;
    QRadioButton *rbKeep = nullptr;
    QRadioButton *rbAll = nullptr;
    QPushButton *btnOK1 = nullptr;
    QPushButton *btnOK2 = nullptr;
    QPushButton *btnExit1 = nullptr;
    QPushButton *btnExit2 = nullptr;
    TF_Guide *m_guide = nullptr;
    std::function<void(QDialog *)> m_showGuide;
};

} // namespace jxc::admin
