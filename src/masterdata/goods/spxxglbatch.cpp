/*
 * Three dialogs that collect a small amount of input and hand it to BatchGoodsLogic. Each is given
 * its target first through a setter (a class, a selection or one item); the price and delete
 * dialogs then reset their fields in showEvent, without touching that target. The button and F5
 * lead to the same slot, which does the work. The price and search code dialogs close after
 * saving, while the delete dialog stays open with its result lines and keeps a shrinking copy of
 * the selection for another run.
 */
#include "masterdata/goods/spxxglbatch.h"

#include "core/base/prompt.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/currencyedit.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = formButton(parent, name, text);
    b->setMinimumWidth(84);
    return b;
}

// Callers read only the index of the chosen entry, so the order of `items` carries the meaning,
// not the text.
QComboBox *fixedList(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setMinimumWidth(120);
    return c;
}

QHBoxLayout *buttonRow(QPushButton *save, QPushButton *exit)
{
    // The row starts without a parent; the caller's addLayout() takes it over. The leading stretch
    // pushes both buttons to the right edge.
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(save);
    h->addWidget(exit);
    return h;
}

// F5 runs `save`; Esc closes the dialog as QDialog does.
void saveKey(QDialog *d, const std::function<void()> &save)
{
    // The shortcut is a child of the dialog and goes with it. Its default context is the window,
    // so F5 works from whichever field has the focus.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), d), &QShortcut::activated, d, save);
}

} // namespace

// --- batch prices -------------------------------------------------------------------------------------

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Pfj"));
    setWindowTitle(QStringLiteral("批量定义批发价"));
    lblClass = new QLabel(this);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    setTextTone(lblClass, TextTone::Caption, QStringLiteral("font-weight:bold;"));
    // The index goes straight into the column tables of BatchGoodsLogic, so texts and columns must
    // keep the same order. The two lists differ: index 0 is g_sj1 here but g_sj in comBase.
    comLevel = fixedList(this, "comLevel", batchPriceLevelTexts());
    comBase = fixedList(this, "comBase", batchPriceBaseTexts());
    edtFactor = new CurrencyEdit(this);
    edtFactor->setObjectName(QStringLiteral("edtFactor"));
    // Matches the four decimals to which setPrices rounds the factor; a change here alone would
    // not make the stored prices finer.
    edtFactor->setDecimalPlaces(4);
    edtFactor->setFixedWidth(90);
    comRange = fixedList(this, "comRange", batchPriceRangeTexts());
    auto *hint = new QLabel(kBatchPriceHint, this);
    setTextTone(hint, TextTone::Hint);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("当前类别："), this), 0, 0, Qt::AlignRight);
    form->addWidget(lblClass, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("批发价级别："), this), 1, 0, Qt::AlignRight);
    form->addWidget(comLevel, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("批发价="), this), 2, 0, Qt::AlignRight);
    form->addWidget(comBase, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("X "), this), 2, 2);
    form->addWidget(edtFactor, 2, 3);
    form->addWidget(hint, 3, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("批发价定义范围："), this), 4, 0, Qt::AlignRight);
    form->addWidget(comRange, 4, 1);
    form->setColumnStretch(4, 1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 12);
    v->setSpacing(14);
    v->addLayout(form);
    v->addLayout(buttonRow(btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pfj::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    saveKey(this, [this] { btnSaveClick(); });
}

void TF_Spxxgl_Pfj::setCurrentClass(const QString &classSn, const QString &className)
{
    // The code is what the update filters on; the name is only shown. Neither is reset on show, so
    // both must be set again when the current class changes.
    m_classSn = classSn;
    lblClass->setText(className);
}

void TF_Spxxgl_Pfj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would discard what the operator has already entered.
    if (event->spontaneous())
        return;
    comLevel->setCurrentIndex(0);
    comBase->setCurrentIndex(0);
    comRange->setCurrentIndex(0);
    // With the first entries chosen above, a factor of 1 means that saving at once copies g_sj
    // into g_sj1 for the current class.
    edtFactor->setValue(1);
}

void TF_Spxxgl_Pfj::btnSaveClick()
{
    // A typed factor reaches the editor's value when it loses the focus.
    btnSave->setFocus();
    // Range index 0 limits the update to rows whose gc_sn equals m_classSn, so goods filed under a
    // subclass keep their prices; index 1 covers the whole table. For example level 1, base 0 and
    // factor 0.85 set g_sj2 to round(g_sj*0.85,6), which turns 19.99 into 16.9915.
    BatchGoodsLogic::setPrices(comLevel->currentIndex(), comBase->currentIndex(), edtFactor->value(),
                               comRange->currentIndex() == 0, m_classSn);
    accept();
}

// --- batch delete -----------------------------------------------------------------------------------------

TF_Spxxgl_Dele::TF_Spxxgl_Dele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Dele"));
    setWindowTitle(QStringLiteral("批量删除商品"));
    resize(560, 420);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setStyleSheet(QStringLiteral("font-weight:bold;"));
    auto *notes = new QLabel(QStringLiteral("已经发生业务的商品不会删除，\n商品删除之后无法恢复，\n"
                                            "请确认无误后点击“确认删除”按钮。"),
                             this);
    setTextTone(notes, TextTone::Warning);
    auto *box = new QGroupBox(QStringLiteral("删除结果提示"), this);
    memResult = new QPlainTextEdit(box);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    // Each refusal stays on one line, however long the goods name is, and the box scrolls sideways
    // instead.
    memResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *bv = new QVBoxLayout(box);
    bv->addWidget(memResult);
    btnDele = button(this, "btnDele", QStringLiteral("确认删除(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(10);
    v->addWidget(lblCount);
    v->addWidget(notes);
    v->addWidget(box, 1);
    v->addLayout(buttonRow(btnDele, btnExit));
    connect(btnDele, &QPushButton::clicked, this, &TF_Spxxgl_Dele::btnDeleClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    saveKey(this, [this] { btnDeleClick(); });
}

void TF_Spxxgl_Dele::setSelection(const QList<GoodsRef> &goods)
{
    // The dialog works on its own copy, which btnDeleClick shortens after a run. Its order decides
    // the order of the deletes and of the refusal lines.
    m_goods = goods;
    showCount();
}

void TF_Spxxgl_Dele::showCount()
{
    lblCount->setText(QStringLiteral("选择商品个数：%1").arg(m_goods.size()));
}

void TF_Spxxgl_Dele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Removes the lines of an earlier run; m_goods stays as setSelection left it.
    memResult->clear();
    showCount();
}

void TF_Spxxgl_Dele::btnDeleClick()
{
    if (m_goods.isEmpty())
        return;
    // No value means the operator declined the question: the result box, the count and the
    // selection all stay as they were.
    const std::optional<BatchDeleteResult> result = m_logic.deleteGoods(m_goods);
    if (!result)
        return;
    memResult->setPlainText(result->lines.join(QLatin1Char('\n')));
    // What is gone is no longer selected.
    const QSet<QString> gone(result->deletedCodes.cbegin(), result->deletedCodes.cend());
    // Matching is by code, so a code selected twice leaves with both entries. With five different
    // goods selected and three deleted, two remain, and the next click tries just those.
    m_goods.removeIf([&gone](const GoodsRef &g) { return gone.contains(g.code); });
    showCount();
    // The signal goes out before the closing message, and not at all when every item was refused,
    // since the list then has nothing to reload.
    if (result->deleted() > 0)
        Q_EMIT goodsDeleted();
    prompt().information(BatchGoodsLogic::resultText(*result));
}

// --- search code ---------------------------------------------------------------------------------------------

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_JmModi"));
    setWindowTitle(QStringLiteral("简码修改"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtJm = new KeywordEdit(this);
    edtJm->setObjectName(QStringLiteral("edtJm"));
    // The same limit as kSearchCodeLimit, to which setSearchCode cuts the text; the two need to
    // change together.
    edtJm->setMaxLength(20);
    edtJm->setMinimumWidth(200);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    const QString reference = QStringLiteral("商品名称：");
    form->addWidget(new FormCaption(reference, reference, this), 0, 0);
    form->addWidget(lblName, 0, 1);
    form->addWidget(new FormCaption(QStringLiteral("简        码："), reference, this), 1, 0);
    form->addWidget(edtJm, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 12);
    v->setSpacing(14);
    v->addLayout(form);
    v->addLayout(buttonRow(btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::saveValue);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtJm, &QLineEdit::returnPressed, this, &TF_Spxxgl_JmModi::saveValue);
    saveKey(this, [this] { saveValue(); });
}

void TF_Spxxgl_JmModi::setGoods(qint64 id, const QString &name, const QString &searchCode)
{
    m_id = id;
    lblName->setText(name);
    edtJm->setText(searchCode);
    // With the old code selected and focused, the first key typed replaces it.
    edtJm->selectAll();
    edtJm->setFocus();
}

void TF_Spxxgl_JmModi::saveValue()
{
    // The id is 0 until setGoods has supplied an item, and then nothing is written and the dialog
    // stays open.
    if (m_id <= 0)
        return;
    // The text is stored in normalised form, so it can differ from what was typed: " ab1 " is
    // trimmed and turned into "AB1" before the SQL-safe step.
    BatchGoodsLogic::setSearchCode(m_id, edtJm->text());
    accept();
}

} // namespace jxc::masterdata
