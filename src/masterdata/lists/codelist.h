// The list windows of units, colours and shelves and their one-field add
// dialogs. A list window doubles as a picker: "确定" or a double-click hands
// the current entry back to the registered caller (handback.h) and closes;
// "退出" closes without handing back.
//
//   TF_Dwgl  "单位管理"  + TF_Dwgl_Add  "增加单位"      (opens empty)
//   TF_Color "颜色管理"  + TF_Color_Add "颜色"          (opens empty; hands the new colour back at once)
//   TF_HJxx  "货架信息"  + TF_Hjxx_Add  "增加货架信息"  (keeps the last name typed)
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/lists/codelistlogic.h"

namespace jxc::masterdata {

class CodeAddDialog : public NameDialog {
    Q_OBJECT
public:
    // The code of the entry saved by the last showing ('' when none).
    QString savedCode() const { return m_savedCode; }

public Q_SLOTS:
    void saveValue();  // "保存(F5)"

protected:
    CodeAddDialog(const CodeListDef &def, const QString &objectName, const QString &caption, const QString &label,
                  bool clearOnShow, bool handBackOnSave, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    CodeListLogic m_logic;
    bool m_clearOnShow;
    bool m_handBackOnSave;
    QString m_savedCode;
};

class CodeListWindow : public ListWindow {
    Q_OBJECT
public:
    const CodeListLogic &logic() const { return m_logic; }
    // The add dialog (created on first use).
    CodeAddDialog *addDialog();

public Q_SLOTS:
    void btnAddClick();
    void btnDeleClick();
    void btnOKClick();

protected:
    CodeListWindow(const CodeListDef &def, const QString &objectName, const QString &caption,
                   const QString &codeCaption, const QString &nameCaption, QWidget *parent);
    virtual CodeAddDialog *createAddDialog() = 0;
    ListQuery listQuery() const override { return m_logic.listQuery(); }

private:
    void handBackCurrent();

    CodeListLogic m_logic;
    CodeAddDialog *m_addDialog = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Dwgl_Add : public CodeAddDialog {
    Q_OBJECT
public:
    explicit TF_Dwgl_Add(QWidget *parent = nullptr);
};

class TF_Color_Add : public CodeAddDialog {
    Q_OBJECT
public:
    explicit TF_Color_Add(QWidget *parent = nullptr);
};

class TF_Hjxx_Add : public CodeAddDialog {
    Q_OBJECT
public:
    explicit TF_Hjxx_Add(QWidget *parent = nullptr);
};

class TF_Dwgl : public CodeListWindow {
    Q_OBJECT
public:
    explicit TF_Dwgl(QWidget *parent = nullptr);

protected:
    CodeAddDialog *createAddDialog() override { return new TF_Dwgl_Add(this); }
};

class TF_Color : public CodeListWindow {
    Q_OBJECT
public:
    explicit TF_Color(QWidget *parent = nullptr);

protected:
    CodeAddDialog *createAddDialog() override { return new TF_Color_Add(this); }
};

class TF_HJxx : public CodeListWindow {
    Q_OBJECT
public:
    explicit TF_HJxx(QWidget *parent = nullptr);

protected:
    CodeAddDialog *createAddDialog() override { return new TF_Hjxx_Add(this); }
};

} // namespace jxc::masterdata
