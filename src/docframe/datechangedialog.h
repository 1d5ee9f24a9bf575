// The change-date dialogs of pending documents: TF_ModiDateJh (purchase
// receipt and return: supplier, warehouse, handler, date), TF_ModiDateXs
// (sale and customer return: customer, warehouse, handler, date) and
// TF_ModiDate (stock documents: the date alone), TF_ModiDateLy (production
// documents: warehouse, handler, department, note and date). One class over
// DocDateChange; the combos shown follow the kind's data.
#pragma once

#include "docframe/datechange.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace jxc {
class CodeComboBox;
class DateEdit;
}

namespace jxc::docframe {

class DocWindow;

class DateChangeDialog : public QDialog {
    Q_OBJECT
public:
    DateChangeDialog(const DateChangeKind &kind, qint64 headerId, QWidget *parent = nullptr);

    DocDateChange &logic() { return m_logic; }
    bool saved() const { return m_saved; }
    QString savedNumber() const { return m_savedNumber; }

    // The pending tab's hook: runs the dialog for the selected pending
    // document of the window; the window's list then stands on it.
    static void run(DocWindow &window, qint64 headerId);

public Q_SLOTS:
    void btnSaveClick();  // "保存(F5)"

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dateChanged();

    DocDateChange m_logic;
    bool m_saved = false;
    bool m_settingDate = false;
    QString m_savedNumber;
    QLabel *gldjh = nullptr;
    DateEdit *dateCg = nullptr;
    CodeComboBox *comPartner = nullptr;
    CodeComboBox *comCk2 = nullptr;
    CodeComboBox *comUser = nullptr;
    CodeComboBox *comDept = nullptr;
    QLineEdit *tnote = nullptr;
};

} // namespace jxc::docframe
