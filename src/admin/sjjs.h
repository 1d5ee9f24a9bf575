// The data settlement window TF_Nzjs ("数据结算"): the settlement date, the
// summaries of earlier settlements and "确定结算". The logic is
// core/settlement.h.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace jxc {
class DataGrid;
class DateEdit;
}

namespace jxc::admin {

class TF_Nzjs : public QDialog {
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget *parent = nullptr);
    ~TF_Nzjs() override;

    DataGrid *grid() const { return cxGrid; }
    QString dateText() const;
    void setDate(const QDate &date);
    QString hintText() const;
    // Where the settlement's backup is written: the shared folder unless
    // set (tests).
    void setBackupFolder(const QString &folder) { m_backupFolder = folder; }

public Q_SLOTS:
    void btn_OKClick();
    void btn_ExportClick();
    void btn_ExitClick();
    void dateCgChange();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formActivate();
    void openList();

    DateEdit *dateCg = nullptr;
    QLabel *lblHint = nullptr;
    DataGrid *cxGrid = nullptr;
    QPushButton *btn_OK = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Exit = nullptr;
    QString m_backupFolder;
};

} // namespace jxc::admin
