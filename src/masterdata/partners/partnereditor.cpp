/*
 * Builds and runs one form for adding or modifying a partner, for suppliers and customers alike.
 * The profile behind m_logic supplies the column names and limits, and m_modify decides whether
 * showing the form loads a stored partner or resets it. Saving gathers the fields into a
 * PartnerInput and closes the dialog only if the logic accepts it. A region can be typed freely or
 * picked from a panel laid over the form, and that panel takes over F5 and Escape while open.
 * Types and regions are maintained in separate windows, which find their caller through
 * gListCaller.
 */
#include "masterdata/partners/partnereditor.h"

#include "core/base/context.h"
#include "core/base/textsafety.h"
#include "masterdata/handback.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/partners/partnertypes.h"
#include "ui/codecombo.h"
#include "ui/compactbutton.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

QPushButton *pickButton(QWidget *parent, const char *name)
{
    QPushButton *b = formButton(parent, name, QStringLiteral("..."));
    makeCompactButton(b);
    return b;
}

bool isSupplier(const PartnerProfile &s) { return s.kind == PartnerKind::Supplier; }

// Keeps a plain-text field within `limit` characters as it is typed.
void limitText(QPlainTextEdit *e, int limit)
{
    // QPlainTextEdit has no maximum length of its own, so the text is cut after each change. With
    // a limit of 5, "abcdefg" becomes "abcde". The edit is also the connection's context object,
    // so the handler goes away with it.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, limit] {
        const QString text = e->toPlainText();
        if (text.size() <= limit)
            return;
        // Without the blocker, setPlainText would emit textChanged and enter this handler again.
        // It also puts the cursor at the start, hence the move to the end, so that typing goes on
        // from there.
        QSignalBlocker block(e);
        e->setPlainText(text.left(limit));
        e->moveCursor(QTextCursor::End);
    });
}

const QString kOpeningPattern = QStringLiteral("￥,0.00;￥-,0.00");

} // namespace

// --- add and modify -----------------------------------------------------------------------------

PartnerDialog::PartnerDialog(PartnerKind kind, bool modify, const QString &objectName, const QString &caption,
                             QWidget *parent)
    : QDialog(parent), m_logic(makePartnerLogic(kind)), m_modify(modify)
{
    // m_logic is created in the initializer list, since the profile and the input limits are
    // needed for nearly every field below.
    const PartnerProfile &s = m_logic->profile();
    const bool supplier = isSupplier(s);
    setObjectName(objectName);
    setWindowTitle(caption);

    const QString nameCaption = supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称：");
    // Each caption is built together with the name caption, which differs by partner kind.
    // nameCaption is captured by reference; that holds because the lambda is used only within this
    // constructor.
    auto caption_ = [this, &nameCaption](const QString &text) { return new FormCaption(text, nameCaption, this); };

    edtName = formEdit(this, "edtName", m_logic->inputLimit(s.col("name")));
    comType = new CodeComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    btnType = pickButton(this, "btnType");
    edtZone = formEdit(this, "edtZone", m_logic->inputLimit(QStringLiteral("z_name")));
    edtZone->setToolTip(QStringLiteral("不存在的地区保存后会自动加入"));
    edtZone->setPlaceholderText(QStringLiteral("不存在的地区保存后会自动加入"));
    btnZone = pickButton(this, "btnZone");
    edtLxr = formEdit(this, "edtLxr", m_logic->inputLimit(s.col("lxr")));
    edtTele = formEdit(this, "edtTele", m_logic->inputLimit(s.col("tele")));
    edtLwje = new CurrencyEdit(this);
    edtLwje->setObjectName(QStringLiteral("edtLwje"));
    edtLwje->setDecimalPlaces(2);
    edtLwje->setMaxTextLength(15);
    edtLwje->setDisplayFormat(kOpeningPattern);
    chkDefault = new QCheckBox(supplier ? QStringLiteral("默认供货商") : QStringLiteral("默认客户"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkForbid = new QCheckBox(QStringLiteral("禁用"), this);
    chkForbid->setObjectName(QStringLiteral("chkForbid"));
    edtAddress = formEdit(this, "edtAddress", m_logic->inputLimit(s.col("address")));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setTabChangesFocus(true);
    memNote->setFixedHeight(64);
    // noteTyped limits what can be typed; the single-line fields get their limits from inputLimit
    // instead.
    limitText(memNote, s.noteTyped);
    auto *lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    setTextTone(lblTip, TextTone::Warning);
    lblTip->setText(supplier ? QStringLiteral("(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\n"
                                              "在往来帐款的应付款功能中输入期初金额.)")
                             : QStringLiteral("(期初应收:新增此客户时,此客户目前欠我方的货款金额,在往来帐款\n"
                                              "中的应收款功能输入期初金额.)"));
    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    // Puts a field and its "..." button into one grid cell, with the field taking the spare width.
    auto withButton = [this](QWidget *w, QPushButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w, 1);
        h->addWidget(b);
        return h;
    };
    form->addWidget(caption_(nameCaption), 0, 0);
    form->addWidget(edtName, 0, 1, 1, 3);
    form->addWidget(caption_(supplier ? QStringLiteral("供货商类型：") : QStringLiteral("客户类型：")), 1, 0);
    form->addLayout(withButton(comType, btnType), 1, 1);
    form->addWidget(caption_(QStringLiteral("所属地区：")), 1, 2);
    form->addLayout(withButton(edtZone, btnZone), 1, 3);
    form->addWidget(caption_(QStringLiteral("联系人：")), 2, 0);
    form->addWidget(edtLxr, 2, 1);
    form->addWidget(caption_(QStringLiteral("联系电话：")), 2, 2);
    form->addWidget(edtTele, 2, 3);
    form->addWidget(caption_(supplier ? QStringLiteral("期初应付：") : QStringLiteral("期初应收：")), 3, 0);
    form->addWidget(edtLwje, 3, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(chkDefault);
    boxes->addSpacing(12);
    boxes->addWidget(chkForbid);
    boxes->addStretch();
    form->addLayout(boxes, 3, 3);
    form->addWidget(caption_(QStringLiteral("联系地址：")), 4, 0);
    form->addWidget(edtAddress, 4, 1, 1, 3);
    auto *noteCaption = caption_(QStringLiteral("备        注："));
    noteCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    form->addWidget(noteCaption, 5, 0, Qt::AlignTop);
    form->addWidget(memNote, 5, 1, 1, 3);
    form->addWidget(lblTip, 6, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    for (QWidget *w : {static_cast<QWidget *>(edtName), static_cast<QWidget *>(edtLxr),
                       static_cast<QWidget *>(edtTele), static_cast<QWidget *>(comType)})
        w->setMinimumWidth(150);

    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *v = dialogBody(this);
    v->setSpacing(14);
    v->addLayout(form);
    v->addLayout(buttons);

    // The region panel lies over the form below the region field.
    pnlZone = new QFrame(this);
    // The panel is a child of the dialog but belongs to no layout. Its position and size come only
    // from placeZonePanel, so it can cover the fields below without moving them.
    pnlZone->setObjectName(QStringLiteral("pnlZone"));
    pnlZone->setFrameShape(QFrame::StyledPanel);
    pnlZone->setAutoFillBackground(true);
    // Grid and buttons are children of the panel and appear and vanish with it.
    dbgZone = new DataGrid(pnlZone);
    dbgZone->setObjectName(QStringLiteral("dbgZone"));
    dbgZone->addColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 60);
    dbgZone->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 100);
    dbgZone->addColumn(QStringLiteral("z_jm"), QStringLiteral("简码"), 60);
    dbgZone->setColumnAutoWidth(true);
    btnZoneAdd = formButton(pnlZone, "btnZoneAdd", QStringLiteral("添加(F8)"));
    btnZoneOK = formButton(pnlZone, "btnZoneOK", QStringLiteral("确定(F5)"));
    btnZoneExit = formButton(pnlZone, "btnZoneExit", QStringLiteral("退出(Esc)"));
    auto *zoneButtons = new QHBoxLayout;
    zoneButtons->addWidget(btnZoneAdd);
    zoneButtons->addStretch();
    zoneButtons->addWidget(btnZoneOK);
    zoneButtons->addWidget(btnZoneExit);
    auto *zv = new QVBoxLayout(pnlZone);
    zv->setContentsMargins(6, 6, 6, 6);
    zv->addWidget(dbgZone, 1);
    zv->addLayout(zoneButtons);
    pnlZone->hide();

    connect(btnOK, &QPushButton::clicked, this, &PartnerDialog::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnType, &QPushButton::clicked, this, &PartnerDialog::btnTypeClick);
    connect(btnZone, &QPushButton::clicked, this, &PartnerDialog::btnZoneClick);
    connect(btnZoneAdd, &QPushButton::clicked, this, &PartnerDialog::btnZoneAddClick);
    connect(btnZoneOK, &QPushButton::clicked, this, &PartnerDialog::btnZoneOKClick);
    connect(btnZoneExit, &QPushButton::clicked, this, &PartnerDialog::btnZoneExitClick);
    // A double-click, the grid's rowEntered signal and the OK button all end in the same slot, so
    // they pick a region in the same way.
    connect(dbgZone, &DataGrid::rowDoubleClicked, this, &PartnerDialog::btnZoneOKClick);
    connect(dbgZone, &DataGrid::rowEntered, this, &PartnerDialog::btnZoneOKClick);
    // Typing filters the region grid even while the panel is hidden, so the panel opens already
    // narrowed to the typed text.
    connect(edtZone, &QLineEdit::textChanged, this, &PartnerDialog::filterZones);
    // F5 saves, or picks the region while the panel shows; F8 adds a region there.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (isZonePanelShown())
            btnZoneOKClick();
        else
            saveValue();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, [this] {
        if (isZonePanelShown())
            btnZoneAddClick();
    });
    enterMovesFocus(this);
}

QString PartnerDialog::tag() const
{
    // Gives one of four tags, by partner kind and by add or modify. The tag names this dialog to
    // the type and region windows, so the value registered and the value in gListCaller must both
    // come from here.
    if (isSupplier(m_logic->profile()))
        return m_modify ? kTagGhsglModi : kTagGhsglAdd;
    return m_modify ? kTagKhglModi : kTagKhglAdd;
}

bool PartnerDialog::isZonePanelShown() const { return pnlZone->isVisible(); }

void PartnerDialog::fillTypes()
{
    // designedRefill returns a function for the list in question, which is then called on the
    // combo box at once.
    HandBack::designedRefill(isSupplier(m_logic->profile()) ? PickList::SupplierType : PickList::CustomerType)(comType);
}

void PartnerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window merely restored by the window system keeps its fields; only a real opening fills
    // the form anew.
    if (event->spontaneous())
        return;
    // The types must be in the combo box before loadPartner or resetForm runs, because both of
    // them select an entry in it.
    fillTypes();
    pnlZone->hide();
    // The regions are read on each opening, as the dialog may be shown again after the table has
    // changed.
    reloadZones();
    if (m_modify)
        loadPartner();
    else
        resetForm();
    edtName->setFocus();
}

void PartnerDialog::resetForm()
{
    // Clears the code of the partner saved last, so that after a cancelled add no earlier code is
    // taken for a new one.
    m_savedSn.clear();
    m_storedType.clear();
    for (QLineEdit *e : {edtName, edtZone, edtLxr, edtTele, edtAddress})
        e->clear();
    memNote->clear();
    // Suppliers start with the blank type, customers with the first (retail).
    comType->setCurrentIndex(comType->count() > 0 ? 0 : -1);
    comType->setEnabled(true);
    chkDefault->setChecked(false);
    chkForbid->setChecked(false);
    // A new partner has no ledger entries yet, so its opening amount can be entered freely.
    m_openingEditable = true;
    edtLwje->setValue(0);
    edtLwje->setReadOnly(false);
}

void PartnerDialog::loadPartner()
{
    const PartnerProfile &s = m_logic->profile();
    const QVariantMap row = m_logic->partner(m_sn);
    auto text = [&row](const QString &column) { return row.value(column).toString(); };
    edtName->setText(text(s.col("name")));
    // Setting the text emits textChanged and so runs filterZones: the region grid starts out
    // narrowed to the partner's stored region.
    edtZone->setText(text(QStringLiteral("z_name")));
    edtLxr->setText(text(s.col("lxr")));
    edtTele->setText(text(s.col("tele")));
    edtAddress->setText(text(s.col("address")));
    memNote->setPlainText(text(s.col("note")));
    chkDefault->setChecked(row.value(s.col("default")).toInt() != 0);
    chkForbid->setChecked(row.value(s.col("forbid")).toInt() != 0);
    if (isSupplier(s)) {
        // A supplier's type is found by its name and a customer's by its code. An empty supplier
        // type selects entry 0, the blank one.
        const QString type = text(QStringLiteral("gt_name")).trimmed();
        if (type.isEmpty())
            comType->setCurrentIndex(0);
        else
            comType->selectText(type);
        comType->setEnabled(true);
    } else {
        // Kept apart from the combo box because btnTypeClick needs the type as stored, not the one
        // chosen since.
        m_storedType = text(QStringLiteral("kt_sn"));
        comType->setCurrentIndex(comType->indexOfCode(m_storedType));
        // The built-in customer keeps its type.
        comType->setEnabled(m_sn != kBuiltInPartnerSn);
    }
    // The opening amount stays open while it is all the ledger holds.
    m_openingEditable = m_logic->openingEditable(m_sn);
    edtLwje->setValue(row.value(s.col("lwje")).toDouble());
    // The flag that locks the field is also handed to modify when saving, so the form and the
    // logic work from the same answer. It is worked out once per loading.
    edtLwje->setReadOnly(!m_openingEditable);
}

PartnerInput PartnerDialog::input() const
{
    // The texts are passed on as typed, without trimming. Both the name and the code of the type
    // go along, as suppliers are matched by name and customers by code.
    PartnerInput in;
    in.name = edtName->text();
    in.typeName = comType->currentText();
    in.typeCode = comType->currentCode();
    in.zone = edtZone->text();
    in.lxr = edtLxr->text();
    in.tele = edtTele->text();
    in.address = edtAddress->text();
    in.note = memNote->toPlainText();
    in.amount = edtLwje->value();
    in.isDefault = chkDefault->isChecked();
    in.forbid = chkForbid->isChecked();
    return in;
}

void PartnerDialog::saveValue()
{
    // A modify works on m_sn, which must be set before the dialog is shown. When the logic returns
    // false the dialog stays open with all entries intact.
    if (m_modify) {
        if (m_logic->modify(m_sn, input(), m_openingEditable))
            accept();
        return;
    }
    // add returns the new partner's code, and an empty one means nothing was added, so the user
    // can correct the entries and try again.
    const QString sn = m_logic->add(input());
    if (sn.isEmpty())
        return;
    // Stored before accept() so that the new code can be read as soon as the dialog's run ends.
    m_savedSn = sn;
    accept();
}

void PartnerDialog::btnTypeClick()
{
    const bool supplier = isSupplier(m_logic->profile());
    // The window matching the partner kind is created on first use and kept with this dialog as
    // its parent. The kind comes from the logic made in the constructor, so the kept window goes
    // on fitting.
    if (!m_typeWindow) {
        if (supplier)
            m_typeWindow = new TF_Ghsgl_Type(this);
        else
            m_typeWindow = new TF_Khgl_Type(this);
    }
    const PickList list = supplier ? PickList::SupplierType : PickList::CustomerType;
    // Left unset for suppliers and for new customers, which puts no condition on the hand-back.
    HandBack::Accepts accepts;
    // The retail customer's dialog keeps its type as it was.
    if (!supplier && m_modify)
        accepts = [this] { return m_storedType != QLatin1String("1000"); };
    // Registration and gListCaller carry the same tag, and both must be in place before the type
    // window runs. The condition reads m_storedType when it is called, not when it is registered.
    HandBack::registerCaller(list, tag(), comType, {}, accepts);
    ctx().gListCaller = tag();
    runDialog(m_typeWindow);
    // Reset once the window has closed, so that a later opening from elsewhere does not still name
    // this dialog as its caller.
    ctx().gListCaller.clear();
}

void PartnerDialog::reloadZones() { dbgZone->setQuery(QStringLiteral("select * from jxc_zone order by id")); }

void PartnerDialog::filterZones()
{
    // The text is cleaned and put into upper case before it becomes a filter, so "bj" searches as
    // "BJ". Blank input removes the filter and shows all regions; otherwise a row stays if its
    // code, name or search code contains the text.
    const QString k = makeSqlSafe(edtZone->text().trimmed()).toUpper();
    if (k.isEmpty())
        dbgZone->clearFilter();
    else
        dbgZone->setFilter(
            GridFilter::containsAny({QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")}, k));
}

void PartnerDialog::placeZonePanel()
{
    // The field's lower left corner is converted to dialog coordinates, since the panel is a
    // direct child of the dialog. The extra 2 pixels leave a gap under the field.
    const QPoint below = edtZone->mapTo(this, QPoint(0, edtZone->height() + 2));
    // At least 300 wide: a field of 180 and a button of 30 make 210, so 300 is used.
    const int width = std::max(300, edtZone->width() + btnZone->width());
    // Moves the panel left if it would run past the right edge. In a dialog 500 wide with the
    // field at 260, x becomes min(260, 500 - 300 - 4) = 196.
    const int x = std::min(below.x(), this->width() - width - 4);
    // Keeps 4 pixels from the left edge and limits the height to 240 or the room below the field.
    // In a dialog 400 high with the panel starting at 200, the height is min(240, 196) = 196.
    pnlZone->setGeometry(std::max(4, x), below.y(), width, std::min(240, height() - below.y() - 4));
}

void PartnerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // No layout moves the panel, so it must follow a resize by hand. A hidden one can wait, as
    // btnZoneClick places it before showing it.
    if (pnlZone->isVisible())
        placeZonePanel();
}

void PartnerDialog::btnZoneClick()
{
    placeZonePanel();
    pnlZone->show();
    // Raised above its sibling widgets, which it overlaps. The focus then goes to the grid so that
    // a region can be picked from the keyboard.
    pnlZone->raise();
    dbgZone->setFocus();
}

void PartnerDialog::btnZoneAddClick()
{
    if (!m_zoneWindow)
        m_zoneWindow = new TF_Zone(this);
    ctx().gListCaller = tag();
    // No hand-back is registered here, unlike for the types. The grid is simply queried again
    // after the window closes, whatever its result, to take in regions added there.
    runDialog(m_zoneWindow);
    ctx().gListCaller.clear();
    reloadZones();
}

void PartnerDialog::btnZoneOKClick()
{
    const int row = dbgZone->currentRow();
    if (row >= 0) {
        // The blocker keeps the picked name from running filterZones, which would narrow the grid
        // to that one name. The grid keeps the filter from the user's own typing.
        QSignalBlocker block(edtZone);
        edtZone->setText(dbgZone->text(row, QStringLiteral("z_name")));
    }
    // Runs without a current row too: the panel closes and the typed region stays as it is.
    pnlZone->hide();
    edtZone->setFocus();
}

void PartnerDialog::btnZoneExitClick()
{
    // Leaves the region text unchanged and returns the focus to its field, from where the panel
    // was opened.
    pnlZone->hide();
    edtZone->setFocus();
}

void PartnerDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape closes only the panel while it is open. Passed on to QDialog, the key would reject
    // the dialog and lose the entries.
    if (event->key() == Qt::Key_Escape && isZonePanelShown()) {
        btnZoneExitClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::masterdata
