// The department list TF_Dept ("部门管理"), which doubles as the production
// windows' department picker, and its one-field dialog TF_Dept_Sele
// ("部门信息"), which adds or renames a department by ctx().gSeleMode
// ("add" or "modi").
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/lists/deptlogic.h"

namespace jxc::masterdata {

inline const QString kModeAdd = QStringLiteral("add");
inline const QString kModeModi = QStringLiteral("modi");

class TF_Dept_Sele : public NameDialog {
    Q_OBJECT
public:
    explicit TF_Dept_Sele(QWidget *parent = nullptr);
    // The department renamed in mode "modi" (set before showing).
    void setDeptSn(const QString &sn) { m_sn = sn; }
    // The code saved by the last showing ('' when none).
    QString savedSn() const { return m_savedSn; }

public Q_SLOTS:
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    DeptLogic m_logic;
    QString m_sn;
    QString m_savedSn;
};

class TF_Dept : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Dept(QWidget *parent = nullptr);
    TF_Dept_Sele *editDialog();

public Q_SLOTS:
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnOKClick();  // hands the current department back, closes

protected:
    ListQuery listQuery() const override { return m_logic.listQuery(); }

private:
    void runEdit(const QString &mode, const QString &sn);

    DeptLogic m_logic;
    TF_Dept_Sele *m_edit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata
