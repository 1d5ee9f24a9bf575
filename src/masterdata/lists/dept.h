// The department list TF_Dept ("部门管理"), which doubles as the production
// windows' department picker, and its one-field dialog TF_Dept_Sele
// ("部门信息"), which adds or renames a department by ctx().gSeleMode
// ("add" or "modi").
#pragma once

#include "masterdata/lists/deptlogic.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace jxc {
class DataGrid;
}

namespace jxc::masterdata {

inline const QString kModeAdd = QStringLiteral("add");
inline const QString kModeModi = QStringLiteral("modi");

class TF_Dept_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Dept_Sele(QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return edtName; }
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
    QLineEdit *edtName = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Dept : public QDialog {
    Q_OBJECT
public:
    explicit TF_Dept(QWidget *parent = nullptr);
    DataGrid *grid() const { return dbgList; }
    TF_Dept_Sele *editDialog();

public Q_SLOTS:
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnOKClick();  // hands the current department back, closes

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reload(const QString &selectSn = QString());
    void runEdit(const QString &mode, const QString &sn);

    DeptLogic m_logic;
    TF_Dept_Sele *m_edit = nullptr;
    DataGrid *dbgList = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata
