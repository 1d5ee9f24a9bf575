// The frame of the two tools that run over a warehouse from a date: the
// recalculation TF_Kccx_Js and the outbound cost sync TF_Jxctj_Tb. It shows
// the date ("<caption>" yyyy-MM-dd), "当前仓库：" with the stock windows'
// warehouse list, an explanation and "确定(F5)"/"退出(Esc)"; each activation
// sets the date to the first day of the previous month and refills the list.
#pragma once

#include <QDialog>

class QPushButton;

namespace jxc {
class CodeComboBox;
class DateEdit;
}

namespace jxc::stock {

class StockDateTool : public QDialog {
    Q_OBJECT
public:
    StockDateTool(const QString &formName, const QString &caption, const QString &dateCaption,
                  const QString &groupTitle, const QString &explanation, QWidget *parent = nullptr);

public Q_SLOTS:
    // "确定(F5)": asks `question`; No closes; with no warehouse to choose
    // it closes too; else run(date, warehouse code), says `done` and closes
    // accepted.
    void btnSaveClick();

protected:
    virtual QString question() const = 0;
    virtual QString done() const = 0;
    virtual void run(const QString &date, const QString &warehouse) = 0;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    DateEdit *tdate1;
    CodeComboBox *comCk;
    QPushButton *btnSave, *btnExit;
};

} // namespace jxc::stock
