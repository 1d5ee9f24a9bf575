/*
 * Frames a dialog in which the date, the warehouse choice and the confirmation are fixed, while a
 * subclass supplies the question, the work and the closing message. Showing the dialog resets its
 * inputs. The OK button and F5 both enter btnSaveClick, which asks, runs and reports in that
 * order. A run ended by OperationCancelled leaves the dialog open with its inputs as they were.
 */
#include "stock/stockdatetool.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "masterdata/listwindow.h"
#include "stock/stockui.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::stock {

StockDateTool::StockDateTool(const QString &formName, const QString &caption, const QString &dateCaption,
                             const QString &groupTitle, const QString &explanation, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    tdate1 = new DateEdit(this);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    btnSave = toolButton(this, "btnSave", QStringLiteral("确定(F5)"));
    btnExit = toolButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(dateCaption, this));
    row->addWidget(tdate1);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
    row->addWidget(comCk, 1);
    auto *box = new QGroupBox(groupTitle, this);
    auto *text = new QLabel(explanation, box);
    text->setWordWrap(true);
    (new QVBoxLayout(box))->addWidget(text);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(box);
    v->addLayout(buttons);
    resize(480, 270);
    connect(btnSave, &QPushButton::clicked, this, &StockDateTool::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void StockDateTool::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // resetting then would discard the date and warehouse already chosen.
    if (event->spontaneous())
        return;
    // The month is stepped back before the day is set to 1, so the year follows too: 15 January
    // 2024 gives 15 December 2023 and then 1 December 2023.
    const QDate d = QDate::currentDate().addMonths(-1);
    tdate1->setDate(QDate(d.year(), d.month(), 1));
    fillWarehouseCombo(comCk, true);
}

void StockDateTool::btnSaveClick()
{
    // The question comes first, so it is asked even when the list is empty; past this point the
    // combo holds at least one warehouse.
    if (!prompt().question(question(), kTitleQuestion, PromptIcon::Question) || comCk->count() == 0) {
        reject();  // declined, or bound to no warehouse: nothing to run over
        return;
    }
    try {
        run(tdate1->dateText(), comCk->currentCode());
    } catch (const OperationCancelled &) {
        // The run rolled back whole: the window stays for another try.
        prompt().information(kOperationCancelledText);
        return;
    }
    prompt().information(done());
    accept();
}

void StockDateTool::keyPressEvent(QKeyEvent *event)
{
    // F5 ends here; other keys go on to QDialog, whose handling of Esc rejects the dialog.
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::stock
