/*
 * Runs the voucher registration windows: a filtered list and the one editor dialog it uses for
 * both adding and modifying. The list turns the filter bar into criteria, has the logic object
 * build the statement and loads the grid, repeating this after changes so that the rows match the
 * database. The editor must be prepared for its mode before it is shown, and it hands a new
 * voucher's number back through the shared gSeleMode of the login context. While rows load, the
 * window remembers a stamp for each unaudited voucher and passes it along when auditing from the
 * list, so that a voucher changed since then can be refused. The concrete windows at the end
 * differ only in the voucher kind they pass.
 */
#include "accounts/registrations.h"

#include "accounts/partnerpanel.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/books/numbering.h"
#include "core/books/partnerledger.h"
#include "core/books/seendocument.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::accounts {

// --- editor --------------------------------------------------------------------------------------

RegistrationEditor::RegistrationEditor(const VoucherKind &kind, QWidget *parent) : QDialog(parent), m_logic(kind)
{
    const PartnerSide &s = *kind.side;
    setObjectName(kind.editorName);
    setWindowTitle(kind.addCaption);
    lblDjh = makeAccountLabel(this, QString(), QStringLiteral("lblDjh"));
    lblDjh->setStyleSheet(QStringLiteral("color:#d00000; font-weight:bold; font-size:11pt"));
    dateCg = new DateEdit(this);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    lblName = makeAccountLabel(this, QString(), QStringLiteral("lblName"));
    lblName->setMinimumWidth(220);
    lblJe = makeAccountLabel(this, QString(), QStringLiteral("lblJe"));
    comUser = new CodeComboBox(this);
    comUser->setObjectName(QStringLiteral("comUser"));
    edtJe = new CurrencyEdit(this);
    edtJe->setObjectName(QStringLiteral("edtJe"));
    edtJe->setStyleSheet(QStringLiteral("color:#d00000; font-weight:bold"));
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    // QLineEdit cuts off longer input, pasted text included, so a note taken from this box has at
    // most 64 characters.
    edtNote->setMaxLength(64);
    // Neither prepare method resets this box, and the window reuses one editor, so the tick
    // carries over to the next voucher until the user clears it.
    chkPrint = new QCheckBox(QStringLiteral("保存后打印"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    btnOK = makeAccountButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeAccountButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));

    auto *group = new QGroupBox(s.groupCaption, this);
    group->setObjectName(QStringLiteral("grpPartner"));
    auto *g = new QGridLayout(group);
    g->addWidget(makeAccountLabel(group, QStringLiteral("单据编号：")), 0, 0, Qt::AlignRight);
    g->addWidget(lblDjh, 0, 1);
    g->addWidget(makeAccountLabel(group, QStringLiteral("开单日期：")), 0, 2, Qt::AlignRight);
    g->addWidget(dateCg, 0, 3);
    g->addWidget(makeAccountLabel(group, s.nameCaption), 1, 0, Qt::AlignRight);
    g->addWidget(lblName, 1, 1);
    g->addWidget(makeAccountLabel(group, s.balanceCaption), 1, 2, Qt::AlignRight);
    g->addWidget(lblJe, 1, 3);
    lblDjh->setParent(group);
    lblName->setParent(group);
    lblJe->setParent(group);
    dateCg->setParent(group);

    auto *form = new QGridLayout;
    form->addWidget(makeAccountLabel(this, QStringLiteral("经办人：")), 0, 0, Qt::AlignRight);
    form->addWidget(comUser, 0, 1);
    form->addWidget(makeAccountLabel(this, kind.amountLabel), 0, 2, Qt::AlignRight);
    form->addWidget(edtJe, 0, 3);
    form->addWidget(makeAccountLabel(this, QStringLiteral("备注：")), 1, 0, Qt::AlignRight);
    form->addWidget(edtNote, 1, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkPrint);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(form);
    v->addLayout(buttons);
    setMinimumWidth(560);

    connect(btnOK, &QPushButton::clicked, this, &RegistrationEditor::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // dateChanged also fires when code sets the date, which is why both prepare methods block the
    // signals around their setDate.
    connect(dateCg, &QDateEdit::dateChanged, this, &RegistrationEditor::dateCgChange);
    masterdata::enterMovesFocus(this);
}

// Puts the reused editor into add mode. It has to run before each showing, because the mode, id,
// partner and field values of the previous use are still in the dialog.
void RegistrationEditor::prepareAdd(const QString &partnerCode)
{
    const VoucherKind &k = m_logic.kind();
    m_modify = false;
    m_id = 0;
    m_saved.clear();
    m_partner = partnerCode;
    setWindowTitle(k.addCaption);
    fillCodeComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                       QStringLiteral("id"), QStringLiteral("where u_jy=0"));
    // Preselects the first user; index -1 leaves the combo without a selection when the query
    // found none.
    comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
    // The partner the voucher is booked to, read by its code.
    lblName->setText(m_logic.partnerName(partnerCode));
    lblJe->setText(getCurrentLjje(partnerCode, k.side->ledgerKind));
    edtNote->clear();
    setJeEditFormat(edtJe);
    edtJe->setValue(0);
    {
        // Without the block, setDate could trigger dateCgChange and fetch a number that is
        // replaced a few lines later. The blocker ends with the braces, so later edits of the date
        // do reach the handler.
        QSignalBlocker block(dateCg);
        dateCg->setDate(QDate::currentDate());
    }
    // This number is for display. btnOKClick does not pass it to the logic; the number that counts
    // is the one returned by add.
    lblDjh->setText(getNewDjhToday(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), k.code));
    edtJe->setFocus();
}

// Puts the editor into modify mode and fills it from the voucher read by its id, not from the grid
// row. The partner comes from the voucher too, so the partner picked in the filter bar plays no
// part here.
void RegistrationEditor::prepareModify(qint64 id)
{
    const VoucherKind &k = m_logic.kind();
    m_modify = true;
    m_id = id;
    m_saved.clear();
    const QVariantMap v = m_logic.voucherById(id);
    m_partner = v.value(QStringLiteral("k_ghskh")).toString();
    setWindowTitle(k.modiCaption);
    fillCodeComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                       QStringLiteral("id"), QStringLiteral("where u_jy=0"));
    comUser->setCurrentIndex(comUser->indexOfCode(v.value(QStringLiteral("u_sn")).toString()));
    lblName->setText(m_logic.partnerName(m_partner));
    lblJe->setText(getCurrentLjje(m_partner, k.side->ledgerKind));
    lblDjh->setText(v.value(QStringLiteral("gl_djh")).toString());
    {
        QSignalBlocker block(dateCg);
        // Only the first ten characters are parsed, so a stored time part does no harm:
        // "2024-03-05 00:00:00" becomes "2024-03-05".
        dateCg->setDate(QDate::fromString(v.value(QStringLiteral("k_rq")).toString().left(10), QStringLiteral("yyyy-MM-dd")));
    }
    edtNote->setText(v.value(QStringLiteral("k_note")).toString());
    setJeEditFormat(edtJe);
    // The kind decides which column holds the amount. The list column and its format use the same
    // amountColumn(), so they have to stay in step.
    edtJe->setValue(v.value(k.amountColumn()).toDouble());
    edtJe->setFocus();
}

bool RegistrationEditor::printAfterSave() const { return chkPrint->isChecked(); }

void RegistrationEditor::dateCgChange()
{
    // A modified voucher keeps its number whatever its date.
    if (m_modify)
        return;
    // A new voucher's number is drawn for its kind and date, so picking another day asks for a
    // number for that day.
    lblDjh->setText(getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), m_logic.kind().code, dateCg->date()));
}

// Saves the voucher and closes the dialog only on success; otherwise it stays open with the input
// kept. F5 arrives here with the focus possibly still in the amount box, unlike a mouse click on
// the button, hence the focus move before the value is read.
void RegistrationEditor::btnOKClick()
{
    // Take a value still being typed.
    if (edtJe->hasFocus())
        btnOK->setFocus();
    VoucherInput in;
    in.partner = m_partner;
    in.date = docframe::dateText(dateCg->date());
    in.handler = comUser->currentCode();
    in.amount = edtJe->value();
    in.note = edtNote->text();
    // Modifying leaves gSeleMode alone, because the caller already knows the number and reloads
    // the list whatever the outcome.
    if (m_modify) {
        if (m_logic.modify(m_id, in) == VoucherResult::Done)
            accept();
        return;
    }
    // add returns the number of the saved voucher, and an empty string means that nothing was
    // saved. The number must be in gSeleMode before accept(), as btn_AddClick reads it once the
    // dialog has closed.
    m_saved = m_logic.add(in);
    if (!m_saved.isEmpty()) {
        ctx().gSeleMode = m_saved;
        accept();
    }
}

void RegistrationEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- list window ---------------------------------------------------------------------------------

RegistrationWindow::RegistrationWindow(const VoucherKind &kind, QWidget *parent) : QDialog(parent), m_logic(kind)
{
    const PartnerSide &s = *kind.side;
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);

    m_panel = new PartnerPanel(s, this);
    // The panel is created first because the bar connects to it and takes a caption from its side.
    // A pick writes straight into m_partnerCode, which criteria() and btn_AddClick read.
    m_filter = buildFilterBar(this, m_panel, [this] { btnSearch1Click(); }, &m_partnerCode);
    QHBoxLayout *filters = m_filter.layout;
    filters->addStretch();

    cxGridView = new DataGrid(this);
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 130)->setFooterCount(QStringLiteral("记录数："));
    cxGridView->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
    cxGridView->addColumn(s.name, s.nameColumnCaption, 230);
    cxGridView->addColumn(kind.amountColumn(), kind.amountCaption, 110)->setFooterSum();
    // The method column exists only for kinds that have a caption for it, so code that looks up
    // k_fkfs as a column must allow for its absence.
    if (!kind.methodCaption.isEmpty())
        cxGridView->addColumn(QStringLiteral("k_fkfs"), kind.methodCaption, 80);
    cxGridView->addColumn(QStringLiteral("shzt"), QStringLiteral("审核"), 60);
    cxGridView->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 80);
    cxGridView->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 80);
    cxGridView->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 200);
    cxGridView->view()->verticalHeader()->setDefaultSectionSize(24);
    cxGridView->setContextMenuHook([this](QMenu *menu, int row) { fillMenu(menu, row); });

    btn_Exit = makeAccountButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    btn_Prin = makeAccountButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Export = makeAccountButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Add = makeAccountButton(this, QStringLiteral("btn_Add"), QStringLiteral("增加"));
    btn_Modi = makeAccountButton(this, QStringLiteral("btn_Modi"), QStringLiteral("修改"));
    btn_Dele = makeAccountButton(this, QStringLiteral("btn_Dele"), QStringLiteral("删除"));
    btn_Check = makeAccountButton(this, QStringLiteral("btn_Check"), QStringLiteral("审核全部"));
    btn_ChaKan = makeAccountButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_Add, btn_Modi, btn_Dele, btn_Check, btn_ChaKan})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {btn_Prin, btn_Export, btn_Exit})
        buttons->addWidget(b);

    auto *v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addLayout(buttons);
    v->addWidget(cxGridView, 1);
    resize(1080, 620);

    // One editor is created per window and reused for adding and modifying; the prepare methods
    // switch it over.
    m_editor = new RegistrationEditor(kind, this);

    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_Prin, &QPushButton::clicked, this, &RegistrationWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &RegistrationWindow::btn_ExportClick);
    connect(btn_Add, &QPushButton::clicked, this, &RegistrationWindow::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &RegistrationWindow::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &RegistrationWindow::btn_DeleClick);
    connect(btn_Check, &QPushButton::clicked, this, &RegistrationWindow::btn_CheckClick);
    connect(btn_ChaKan, &QPushButton::clicked, this, &RegistrationWindow::btn_ChaKanClick);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &RegistrationWindow::btn_ModiClick);
    // Each voucher is audited as the list showed it: its stamp read with
    // the rows that show it (the first page, and each page scrolled to).
    connect(cxGridView, &DataGrid::reloaded, this, [this] {
        // Stamps of the previous result are dropped first, so an audit cannot be checked against a
        // row from an older load.
        m_shown.clear();
        rememberShown(0, cxGridView->rowCount() - 1);
    });
    // Rows fetched later are merged into the stamps already held instead of replacing them. The
    // model is looked up once, here, so this relies on the grid keeping the same model.
    connect(cxGridView->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rememberShown(first, last); });
}

// Collects stamps for the unaudited rows from first to last, keyed by voucher number. Both ends
// are clamped to the grid, and an empty list, which arrives as 0 to -1, skips the loop and returns
// before asking the logic.
void RegistrationWindow::rememberShown(int first, int last)
{
    QStringList numbers;
    for (int r = std::max(first, 0); r <= last && r < cxGridView->rowCount(); ++r)
        if (cxGridView->value(r, QStringLiteral("k_check")).toInt() == 0)
            numbers << cxGridView->text(r, QStringLiteral("gl_djh"));
    if (numbers.isEmpty())
        return;
    m_shown.insert(m_logic.stamps(numbers));
}

// Spontaneous events come from the window system, for example when a minimized window is restored.
// Skipping them keeps the user's filter; a show made by the program resets it.
void RegistrationWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Returns the window to its starting state on each program show. The dates and boxes must be set
// before btnSearch1Click, which reads them. Opened on 18 March, the list covers 1 to 18 March.
void RegistrationWindow::formActivate()
{
    const VoucherKind &k = m_logic.kind();
    // Forgetting the code means that a partner must be picked again before a voucher can be added.
    // Clearing the name box does not emit textEdited, so the panel stays hidden.
    m_partnerCode.clear();
    m_panel->hide();
    const QDate today = QDate::currentDate();
    m_filter.tdate1->setDate(QDate(today.year(), today.month(), 1));
    m_filter.tdate2->setDate(today);
    m_filter.tghs->clear();
    if (k.clearsKeyword)
        m_filter.tkey->clear();
    m_panel->reload();
    btnSearch1Click();
    // The button's enabled state doubles as the record of the audit right: btn_CheckClick,
    // btnRCheckClick and the context menu test it instead of asking for the right again.
    btn_Check->setEnabled(hasRight(QStringLiteral("wlzk"), k.auditRight));
    applyFormats();
    cxGridView->setFocus();
}

void RegistrationWindow::applyFormats()
{
    // Looks the column up by the name under which the constructor added it, so both must go on
    // using amountColumn().
    GridColumn *amount = cxGridView->column(m_logic.kind().amountColumn());
    setJeColumnFormat(amount);
    setJeFooterFormat(amount);
}

// Reads the filter bar as it stands at the moment of the call. The list and its printed report
// both use it, so the report follows the boxes even if they changed after the last search.
VoucherListCriteria RegistrationWindow::criteria() const
{
    VoucherListCriteria c;
    c.from = m_filter.tdate1->date();
    c.to = m_filter.tdate2->date();
    // Text in the name box switches the partner filter on, while the code comes from the last pick
    // in the panel. Spaces alone count as empty.
    c.partnerFiltered = !m_filter.tghs->text().trimmed().isEmpty();
    c.partnerCode = m_partnerCode;
    c.key = m_filter.tkey->text();
    return c;
}

void RegistrationWindow::btnSearch1Click()
{
    const AccountSql q = m_logic.listSql(criteria());
    cxGridView->setQuery(q.sql, q.binds);
    // Selects the first row if the load left none current, so that the buttons have a row to act
    // on.
    if (cxGridView->rowCount() > 0 && cxGridView->currentRow() < 0)
        cxGridView->setCurrentRow(0);
}

// Gives -1 only for an empty list; with rows but no current one it falls back to row 0. Callers
// therefore need to test for a negative value only.
int RegistrationWindow::currentRow() const
{
    if (cxGridView->isEmpty())
        return -1;
    const int row = cxGridView->currentRow();
    return row < 0 ? 0 : row;
}

void RegistrationWindow::btn_AddClick()
{
    const VoucherKind &k = m_logic.kind();
    if (m_partnerCode.isEmpty()) {
        prompt().information(k.side->noPartnerText);
        return;
    }
    LoginContext &c = ctx();
    // gSeleMode carries the outcome. It starts as "add" and the editor overwrites it with the
    // saved number, so finding "add" unchanged afterwards means that the dialog was left without
    // saving.
    c.gSeleMode = QStringLiteral("add");
    m_editor->prepareAdd(m_partnerCode);
    masterdata::runDialog(m_editor);
    const QString number = c.gSeleMode;
    if (number != QLatin1String("add") && !number.isEmpty()) {
        btnSearch1Click();
        if (c.auditOnSave()) {
            // Posted from the database by its number, whether or not the
            // list shows it.
            m_logic.audit(number);
            // Loads the list a second time, as the first load took place before the audit and
            // would still show the voucher as unaudited.
            btnSearch1Click();
        }
        if (m_editor->printAfterSave())
            prinDj(number);
    }
    // The context is shared, so the marker is cleared whether or not a voucher was saved.
    c.gSeleMode.clear();
}

void RegistrationWindow::btn_ModiClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
    // Audited vouchers are stopped here as well as in the menu, because the button and a
    // double-click on the row lead straight to this method.
    if (cxGridView->value(row, QStringLiteral("k_check")).toInt() != 0) {
        prompt().information(QStringLiteral("该单据已审核，不能修改！"));
        return;
    }
    // Taken before the dialog opens: the reload afterwards may move the voucher to another row,
    // and the selection is restored by number, not by position.
    const QString number = cxGridView->text(row, QStringLiteral("gl_djh"));
    LoginContext &c = ctx();
    c.gSeleMode = QStringLiteral("modi");
    m_editor->prepareModify(id);
    masterdata::runDialog(m_editor);
    btnSearch1Click();
    masterdata::selectGridRow(cxGridView, QStringLiteral("gl_djh"), number);
    if (m_editor->printAfterSave())
        prinDj(number);
    c.gSeleMode.clear();
}

void RegistrationWindow::btn_DeleClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Only a declined deletion leaves the list as it is. Any other result reloads it, so after a
    // refusal the user also sees the current state.
    if (m_logic.remove(cxGridView->value(row, QStringLiteral("id")).toLongLong()) != VoucherResult::Declined)
        btnSearch1Click();
}

// Audits the unaudited rows of the grid after one confirmation. The stamps in m_shown go along, so
// vouchers changed since they were listed are counted separately and not audited.
void RegistrationWindow::btn_CheckClick()
{
    if (cxGridView->isEmpty() || !btn_Check->isEnabled())
        return;
    if (!prompt().question(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n如需审核某个单据，请按右键！")))
        return;
    const int n = cxGridView->rowCount();
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        if (cxGridView->value(i, QStringLiteral("k_check")).toInt() == 0)
            numbers << cxGridView->text(i, QStringLiteral("gl_djh"));
    int changed = 0;
    const int m = m_logic.auditAll(numbers, m_shown, &changed);
    btnSearch1Click();
    // The first figure counts the grid's rows, audited ones included. With 10 rows of which 4 were
    // already audited, 6 numbers are sent; if 5 succeed and 1 has changed, the message gives 10, 5
    // and 1.
    QString done = QStringLiteral("审核完成，共 %1 个单据，\r\n\r\n审核成功 %2 个单据。").arg(n).arg(m);
    if (changed > 0)
        done += QStringLiteral("\r\n\r\n其中 %1 个单据已被其他操作员修改或删除，没有审核，请重新打开后再审核。").arg(changed);
    prompt().information(done);
}

// Toggles the audit of the current voucher: an audited one is cancelled without a question here,
// an unaudited one is confirmed first and then checked against its stamp from the list.
void RegistrationWindow::btnRCheckClick()
{
    const int row = currentRow();
    if (row < 0 || !btn_Check->isEnabled())
        return;
    const QString number = cxGridView->text(row, QStringLiteral("gl_djh"));
    if (cxGridView->value(row, QStringLiteral("k_check")).toInt() != 0) {
        m_logic.cancel(number);
    } else {
        if (!prompt().question(m_logic.kind().auditQuestion))
            return;
        if (m_logic.audit(number, m_shown.value(number)) == VoucherResult::Refused)
            prompt().information(changedDocumentText());
    }
    // Reloads after a refusal too, which also renews the stamps, so the next attempt is judged by
    // what the user now sees.
    btnSearch1Click();
    masterdata::selectGridRow(cxGridView, QStringLiteral("gl_djh"), number);
}

// Fills the grid's context menu. The clicked row is made current first, because the actions take
// no row and work on currentRow(). An empty list gets no entries, so adding is then possible only
// through the button.
void RegistrationWindow::fillMenu(QMenu *menu, int row)
{
    if (cxGridView->isEmpty())
        return;
    if (row >= 0)
        cxGridView->setCurrentRow(row);
    const int r = currentRow();
    const bool audited = cxGridView->value(r, QStringLiteral("k_check")).toInt() != 0;
    menu->addAction(QStringLiteral("增加(&W)"), this, &RegistrationWindow::btn_AddClick);
    menu->addAction(QStringLiteral("修改(&X)"), this, &RegistrationWindow::btn_ModiClick)->setEnabled(!audited);
    menu->addAction(QStringLiteral("删除(&Y)"), this, &RegistrationWindow::btn_DeleClick)->setEnabled(!audited);
    // One entry serves both directions, its text following the row's state, because btnRCheckClick
    // reads k_check again and decides by itself.
    menu->addAction(audited ? QStringLiteral("取消审核(&Z)") : QStringLiteral("审核(&Z)"), this,
                    &RegistrationWindow::btnRCheckClick)
        ->setEnabled(btn_Check->isEnabled());
}

void RegistrationWindow::prinDj(const QString &number)
{
    // Opens a preview and does not print directly. Viewing a voucher and the print-after-save
    // option both come through here.
    docframe::runDocumentReport(m_logic.voucherReport(number), report::PrintMode::Preview, this);
}

void RegistrationWindow::btn_ChaKanClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    prinDj(cxGridView->text(row, QStringLiteral("gl_djh")));
}

void RegistrationWindow::btn_PrinClick()
{
    if (cxGridView->isEmpty())
        return;
    // The report is built from the criteria and not from the rows held by the grid.
    docframe::runDocumentReport(m_logic.listReport(criteria()), report::PrintMode::Preview, this);
}

void RegistrationWindow::btn_ExportClick() { exportGridWithDialog(cxGridView, this); }

void RegistrationWindow::keyPressEvent(QKeyEvent *event)
{
    // The shared handler goes first: with the partner panel open, Esc must close only the panel,
    // whereas QDialog would close the whole window.
    if (!handleListKeys(m_panel, event, [this] { btnSearch1Click(); }))
        QDialog::keyPressEvent(event);
}

// The kind found by its code is dereferenced directly, so each code used in these constructors
// must be one that voucherKind knows.
TF_Yskdj::TF_Yskdj(QWidget *parent) : RegistrationWindow(*voucherKind(QStringLiteral("YS")), parent) {}
TF_Ysksk::TF_Ysksk(QWidget *parent) : RegistrationWindow(*voucherKind(QStringLiteral("SK")), parent) {}
TF_Yfkdj::TF_Yfkdj(QWidget *parent) : RegistrationWindow(*voucherKind(QStringLiteral("YF")), parent) {}
TF_Yfkfk::TF_Yfkfk(QWidget *parent) : RegistrationWindow(*voucherKind(QStringLiteral("FK")), parent) {}

} // namespace jxc::accounts
