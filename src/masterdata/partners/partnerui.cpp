/*
 * Builds the supplier and customer windows from one set of classes, with PartnerKind choosing the
 * logic object, the captions and the column names. PartnerListWindow is the hub: it keeps its last
 * query, opens the edit, search, search code and import dialogs on demand, and repeats that query
 * after a change. Checks and storage go through PartnerLogic and PartnerImport, while the dialogs
 * move values between widgets and those objects. Dialogs are kept and shown again, so their show
 * events reset or reload the contents. The global context's gListCaller and gSeleKey carry state
 * between windows and are cleared after use.
 */
#include "masterdata/partners/partnerui.h"

#include "core/context.h"
#include "core/db.h"
#include "core/progress.h"
#include "core/prompt.h"
#include "core/textsafety.h"
#include "masterdata/handback.h"
#include "masterdata/lists/listprint.h"
#include "masterdata/mdcommon.h"
#include "masterdata/partners/partnertypes.h"
#include "report/reportdataset.h"
#include "sheet/sheetreader.h"
#include "ui/compactbutton.h"
#include "ui/chinese.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a line
    // edit would then click one. The windows here give Enter other work, such as starting the key
    // search.
    b->setAutoDefault(false);
    return b;
}

QPushButton *pickButton(QWidget *parent, const char *name)
{
    QPushButton *b = button(parent, name, QStringLiteral("..."));
    makeCompactButton(b);
    return b;
}

QLineEdit *edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A limit of 0 or less sets nothing, so the field keeps Qt's own default maximum.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The one place where the kind selects a logic class; any kind other than Supplier gets the
// customer logic.
std::unique_ptr<PartnerLogic> makeLogic(PartnerKind kind)
{
    if (kind == PartnerKind::Supplier)
        return std::make_unique<SupplierLogic>();
    return std::make_unique<CustomerLogic>();
}

bool isSupplier(const PartnerProfile &s) { return s.kind == PartnerKind::Supplier; }

// Keeps a plain-text field within `limit` characters as it is typed.
void limitText(QPlainTextEdit *e, int limit)
{
    // Runs after each change, so pasted text is cut as well as typed text. The editor itself is
    // the context object, which ends the connection together with the widget.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, limit] {
        const QString text = e->toPlainText();
        if (text.size() <= limit)
            return;
        // setPlainText emits textChanged again; without the blocker this handler would be entered
        // a second time from within itself.
        QSignalBlocker block(e);
        // Keeps the start of the text: with a limit of 5, "abcdef" becomes "abcde", and a
        // character inserted in the middle pushes the last one out. Replacing the text resets the
        // cursor, hence the move to the end that follows.
        e->setPlainText(text.left(limit));
        e->moveCursor(QTextCursor::End);
    });
}

const QString kOpeningPattern = QStringLiteral("￥,0.00;￥-,0.00");

} // namespace

// --- add and modify -----------------------------------------------------------------------------

PartnerDialog::PartnerDialog(PartnerKind kind, bool modify, const QString &objectName, const QString &caption,
                             QWidget *parent)
    : QDialog(parent), m_logic(makeLogic(kind)), m_modify(modify)
{
    const PartnerProfile &s = m_logic->profile();
    const bool supplier = isSupplier(s);
    setObjectName(objectName);
    setWindowTitle(caption);

    const QString nameCaption = supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称：");
    // Every caption is built with the name caption as its second argument, so all labels are made
    // against the same reference text. The lambda holds nameCaption by reference and must not
    // outlive this constructor.
    auto caption_ = [this, &nameCaption](const QString &text) { return new FormCaption(text, nameCaption, this); };

    // Length limits come from the logic, looked up by the column the field is stored in. The
    // region field asks for z_name directly because that column is named alike for both kinds.
    edtName = edit(this, "edtName", m_logic->inputLimit(s.col("name")));
    comType = new CodeComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    btnType = pickButton(this, "btnType");
    edtZone = edit(this, "edtZone", m_logic->inputLimit(QStringLiteral("z_name")));
    edtZone->setToolTip(QStringLiteral("不存在的地区保存后会自动加入"));
    edtZone->setPlaceholderText(QStringLiteral("不存在的地区保存后会自动加入"));
    btnZone = pickButton(this, "btnZone");
    edtLxr = edit(this, "edtLxr", m_logic->inputLimit(s.col("lxr")));
    edtTele = edit(this, "edtTele", m_logic->inputLimit(s.col("tele")));
    edtLwje = new CurrencyEdit(this);
    edtLwje->setObjectName(QStringLiteral("edtLwje"));
    edtLwje->setDecimalPlaces(2);
    edtLwje->setMaxTextLength(15);
    edtLwje->setDisplayFormat(kOpeningPattern);
    chkDefault = new QCheckBox(supplier ? QStringLiteral("默认供货商") : QStringLiteral("默认客户"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkForbid = new QCheckBox(QStringLiteral("禁用"), this);
    chkForbid->setObjectName(QStringLiteral("chkForbid"));
    edtAddress = edit(this, "edtAddress", m_logic->inputLimit(s.col("address")));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    // Tab moves on to the next field instead of inserting a tab character into the note.
    memNote->setTabChangesFocus(true);
    memNote->setFixedHeight(64);
    // QPlainTextEdit has no maximum length property, so the limit is applied by watching its
    // changes.
    limitText(memNote, s.noteTyped);
    auto *lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    setTextTone(lblTip, TextTone::Warning);
    lblTip->setText(supplier ? QStringLiteral("(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\n"
                                              "在往来帐款的应付款功能中输入期初金额.)")
                             : QStringLiteral("(期初应收:新增此客户时,此客户目前欠我方的货款金额,在往来帐款\n"
                                              "中的应收款功能输入期初金额.)"));
    btnOK = button(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消(Esc)"));

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    // Puts a field and its "..." button into one grid cell; the stretch of 1 lets the field take
    // the spare width while the button keeps its size.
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

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->setSpacing(14);
    v->addLayout(form);
    v->addLayout(buttons);

    // The region panel lies over the form below the region field.
    pnlZone = new QFrame(this);
    // The panel is a child of the dialog but belongs to no layout, so its position and size come
    // only from placeZonePanel.
    pnlZone->setObjectName(QStringLiteral("pnlZone"));
    pnlZone->setFrameShape(QFrame::StyledPanel);
    // Without a filled background the form's fields would show through the gaps between the
    // panel's widgets.
    pnlZone->setAutoFillBackground(true);
    dbgZone = new DataGrid(pnlZone);
    dbgZone->setObjectName(QStringLiteral("dbgZone"));
    dbgZone->addColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 60);
    dbgZone->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 100);
    dbgZone->addColumn(QStringLiteral("z_jm"), QStringLiteral("简码"), 60);
    dbgZone->setColumnAutoWidth(true);
    btnZoneAdd = button(pnlZone, "btnZoneAdd", QStringLiteral("添加(F8)"));
    btnZoneOK = button(pnlZone, "btnZoneOK", QStringLiteral("确定(F5)"));
    btnZoneExit = button(pnlZone, "btnZoneExit", QStringLiteral("退出(Esc)"));
    auto *zoneButtons = new QHBoxLayout;
    zoneButtons->addWidget(btnZoneAdd);
    zoneButtons->addStretch();
    zoneButtons->addWidget(btnZoneOK);
    zoneButtons->addWidget(btnZoneExit);
    auto *zv = new QVBoxLayout(pnlZone);
    zv->setContentsMargins(6, 6, 6, 6);
    zv->addWidget(dbgZone, 1);
    zv->addLayout(zoneButtons);
    // An explicit hide keeps the panel closed when the dialog itself is shown, since showing a
    // parent also shows children that were not hidden.
    pnlZone->hide();

    connect(btnOK, &QPushButton::clicked, this, &PartnerDialog::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnType, &QPushButton::clicked, this, &PartnerDialog::btnTypeClick);
    connect(btnZone, &QPushButton::clicked, this, &PartnerDialog::btnZoneClick);
    connect(btnZoneAdd, &QPushButton::clicked, this, &PartnerDialog::btnZoneAddClick);
    connect(btnZoneOK, &QPushButton::clicked, this, &PartnerDialog::btnZoneOKClick);
    connect(btnZoneExit, &QPushButton::clicked, this, &PartnerDialog::btnZoneExitClick);
    connect(dbgZone, &DataGrid::rowDoubleClicked, this, &PartnerDialog::btnZoneOKClick);
    connect(dbgZone, &DataGrid::rowEntered, this, &PartnerDialog::btnZoneOKClick);
    // The filter follows the region field even while the panel is closed, so opening the panel
    // shows the regions narrowed to what has been typed.
    connect(edtZone, &QLineEdit::textChanged, this, &PartnerDialog::filterZones);
    // F5 saves, or picks the region while the panel shows; F8 adds a region there.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        // One shortcut serves both "确定(F5)" buttons. Two shortcuts on the same key in one window
        // would be ambiguous to Qt, and neither would fire its activated signal.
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

// Gives the caller tag for the combination of kind and mode. The type and region windows are
// opened under this tag, so the four dialogs stay distinguishable.
QString PartnerDialog::tag() const
{
    if (isSupplier(m_logic->profile()))
        return m_modify ? kTagGhsglModi : kTagGhsglAdd;
    return m_modify ? kTagKhglModi : kTagKhglAdd;
}

// isVisible is also false while the dialog itself is hidden, so this only reports a panel that is
// really on screen.
bool PartnerDialog::isZonePanelShown() const { return pnlZone->isVisible(); }

// designedRefill returns a function for the chosen pick list, which is called at once on the combo
// box. The type box is thus filled by the same code that the hand-back uses for that list.
void PartnerDialog::fillTypes()
{
    HandBack::designedRefill(isSupplier(m_logic->profile()) ? PickList::SupplierType : PickList::CustomerType)(comType);
}

// Order matters here: the types are filled before loadPartner or resetForm select one of them, and
// the regions are loaded before the region text is set, because a change of that text runs
// filterZones.
void PartnerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading then would throw away what the user has typed.
    if (event->spontaneous())
        return;
    fillTypes();
    pnlZone->hide();
    reloadZones();
    if (m_modify)
        loadPartner();
    else
        resetForm();
    edtName->setFocus();
}

void PartnerDialog::resetForm()
{
    // The dialog object is reused, so the number and type left from an earlier run are dropped
    // before new input begins.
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
    // A new partner has no ledger yet, so its opening amount can be typed; only loadPartner may
    // lock the field.
    m_openingEditable = true;
    edtLwje->setValue(0);
    edtLwje->setReadOnly(false);
}

// Fills the form from the record of m_sn, which must be set before the dialog is shown. The record
// is read again on each show, so entries from a cancelled edit do not come back.
void PartnerDialog::loadPartner()
{
    const PartnerProfile &s = m_logic->profile();
    const QVariantMap row = m_logic->partner(m_sn);
    // A column absent from the row reads as empty text, since QVariantMap yields an invalid
    // QVariant for a missing key; the flags and the amount below become 0 in the same way.
    auto text = [&row](const QString &column) { return row.value(column).toString(); };
    edtName->setText(text(s.col("name")));
    edtZone->setText(text(QStringLiteral("z_name")));
    edtLxr->setText(text(s.col("lxr")));
    edtTele->setText(text(s.col("tele")));
    edtAddress->setText(text(s.col("address")));
    memNote->setPlainText(text(s.col("note")));
    chkDefault->setChecked(row.value(s.col("default")).toInt() != 0);
    chkForbid->setChecked(row.value(s.col("forbid")).toInt() != 0);
    // Suppliers find their type by its name (gt_name), customers by its code (kt_sn). Index 0
    // stands for a supplier without a type, which is the blank entry.
    if (isSupplier(s)) {
        const QString type = text(QStringLiteral("gt_name")).trimmed();
        if (type.isEmpty())
            comType->setCurrentIndex(0);
        else
            comType->selectText(type);
        comType->setEnabled(true);
    } else {
        // Remembered apart from the combo box, because btnTypeClick has to decide by the stored
        // type and not by what is selected at that moment.
        m_storedType = text(QStringLiteral("kt_sn"));
        comType->setCurrentIndex(comType->indexOfCode(m_storedType));
        // The built-in customer keeps its type.
        comType->setEnabled(m_sn != kBuiltInPartnerSn);
    }
    // The opening amount stays open while it is all the ledger holds.
    m_openingEditable = m_logic->openingEditable(m_sn);
    edtLwje->setValue(row.value(s.col("lwje")).toDouble());
    edtLwje->setReadOnly(!m_openingEditable);
}

// Collects the form as it stands, without trimming or checking. Both the name and the code of the
// type are passed, as the two kinds identify a type differently, and the amount is included even
// when its field is locked.
PartnerInput PartnerDialog::input() const
{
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

// Saves through the logic and closes only on success. When modify() returns false or add() returns
// an empty number, the dialog stays open with the entries intact.
void PartnerDialog::saveValue()
{
    if (m_modify) {
        if (m_logic->modify(m_sn, input(), m_openingEditable))
            accept();
        return;
    }
    const QString sn = m_logic->add(input());
    if (sn.isEmpty())
        return;
    // Stored before accept(), because the list window reads savedSn() once the dialog has closed
    // in order to select the new row.
    m_savedSn = sn;
    accept();
}

// Opens the type window that fits the kind and registers the type box as the place to receive the
// chosen type. The window is created on first use and kept as a child of this dialog.
void PartnerDialog::btnTypeClick()
{
    const bool supplier = isSupplier(m_logic->profile());
    if (!m_typeWindow) {
        if (supplier)
            m_typeWindow = new TF_Ghsgl_Type(this);
        else
            m_typeWindow = new TF_Khgl_Type(this);
    }
    const PickList list = supplier ? PickList::SupplierType : PickList::CustomerType;
    // Stays empty for suppliers and for new customers. For an existing customer it is evaluated
    // when called, through the captured this: a stored type "1000" gives false, any other code
    // gives true.
    HandBack::Accepts accepts;
    // The retail customer's dialog keeps its type as it was.
    if (!supplier && m_modify)
        accepts = [this] { return m_storedType != QLatin1String("1000"); };
    HandBack::registerCaller(list, tag(), comType, {}, accepts);
    // The tag matches the one just registered and is set only while the window runs. It is cleared
    // afterwards so that a type window opened from elsewhere is not taken for a call from this
    // dialog.
    ctx().gListCaller = tag();
    runDialog(m_typeWindow);
    ctx().gListCaller.clear();
}

// Loads all regions in the order of their ids; narrowing them is left to the grid filter, so
// typing does not rebuild this query.
void PartnerDialog::reloadZones() { dbgZone->setQuery(QStringLiteral("select * from jxc_zone order by id")); }

// Narrows the region grid by the typed text, trimmed and in upper case, over number, name and
// z_jm. An empty text removes the filter and lists every region again.
void PartnerDialog::filterZones()
{
    const QString k = makeSqlSafe(edtZone->text().trimmed()).toUpper();
    if (k.isEmpty())
        dbgZone->clearFilter();
    else
        dbgZone->setFilter(
            GridFilter::containsAny({QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")}, k));
}

// Places the panel 2 pixels below the region field, in the dialog's own coordinates. It has to run
// again whenever the field or the dialog changes size.
void PartnerDialog::placeZonePanel()
{
    const QPoint below = edtZone->mapTo(this, QPoint(0, edtZone->height() + 2));
    // At least 300 wide, or as wide as field and button together: 180 + 30 gives 210, so 300 is
    // used.
    const int width = std::max(300, edtZone->width() + btnZone->width());
    // Shifts the panel left when it would pass the right edge. In a dialog 640 wide with the field
    // at 420, 640 - 300 - 4 = 336 wins over 420.
    const int x = std::min(below.x(), this->width() - width - 4);
    // The left margin of 4 wins if the dialog is narrower than the panel. The height is 240 or
    // what is left below the field: with a top of 90 in a dialog 300 high, 300 - 90 - 4 = 206.
    pnlZone->setGeometry(std::max(4, x), below.y(), width, std::min(240, height() - below.y() - 4));
}

// No layout manages the panel, so an open one must be moved by hand; a closed one is placed when
// it is opened.
void PartnerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (pnlZone->isVisible())
        placeZonePanel();
}

// Placed just before it is shown, when the form has its real size. raise() puts it above the
// fields it covers, and the focus goes to the grid so that the keyboard can pick a row.
void PartnerDialog::btnZoneClick()
{
    placeZonePanel();
    pnlZone->show();
    pnlZone->raise();
    dbgZone->setFocus();
}

// Opens the region window over the panel. No receiver is registered here, unlike for types: a
// region added there only appears after the reload and still has to be picked in the grid.
void PartnerDialog::btnZoneAddClick()
{
    if (!m_zoneWindow)
        m_zoneWindow = new TF_Zone(this);
    ctx().gListCaller = tag();
    runDialog(m_zoneWindow);
    ctx().gListCaller.clear();
    reloadZones();
}

// Shared by the button, F5, a double click and Enter on a row. Without a current row the panel
// just closes and the region text stays as typed.
void PartnerDialog::btnZoneOKClick()
{
    const int row = dbgZone->currentRow();
    if (row >= 0) {
        // Setting the text would emit textChanged and run filterZones, cutting the list down to
        // the region just picked; the blocker leaves the filter at what the user typed.
        QSignalBlocker block(edtZone);
        edtZone->setText(dbgZone->text(row, QStringLiteral("z_name")));
    }
    pnlZone->hide();
    edtZone->setFocus();
}

void PartnerDialog::btnZoneExitClick()
{
    pnlZone->hide();
    edtZone->setFocus();
}

// QDialog answers Esc by rejecting the dialog. While the panel is open, Esc has to close only the
// panel, so the key is handled before the base class sees it.
void PartnerDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isZonePanelShown()) {
        btnZoneExitClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- advanced search ----------------------------------------------------------------------------------

PartnerSearchDialog::PartnerSearchDialog(PartnerKind kind, const QString &objectName, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    const bool supplier = kind == PartnerKind::Supplier;
    // Needed only for the column names and length limits. It is released when the constructor
    // ends, so no widget or connection may keep a reference to its profile.
    const std::unique_ptr<PartnerLogic> logic = makeLogic(kind);
    const PartnerProfile &s = logic->profile();
    edtName = edit(this, "edtName", logic->inputLimit(s.col("name")));
    edtLxr = edit(this, "edtLxr", logic->inputLimit(s.col("lxr")));
    edtTele = edit(this, "edtTele", logic->inputLimit(s.col("tele")));
    edtAddress = edit(this, "edtAddress", logic->inputLimit(s.col("address")));
    comType = new QComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    comZone = new QComboBox(this);
    comZone->setObjectName(QStringLiteral("comZone"));
    const QString nameCaption = supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称：");
    auto *form = new QGridLayout;
    form->setVerticalSpacing(10);
    // The position in this list is the row in the form, so a further criterion needs an entry here
    // and a matching value in criteria().
    const QList<QPair<QString, QWidget *>> rows{
        {nameCaption, edtName},
        {QStringLiteral("联系人："), edtLxr},
        {QStringLiteral("联系电话："), edtTele},
        {QStringLiteral("联系地址："), edtAddress},
        {supplier ? QStringLiteral("供货商类型：") : QStringLiteral("客户类型："), comType},
        {QStringLiteral("所属地区："), comZone}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new FormCaption(rows.at(i).first, nameCaption, this), i, 0);
        rows.at(i).second->setMinimumWidth(240);
        form->addWidget(rows.at(i).second, i, 1);
    }
    btnOK = button(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &PartnerSearchDialog::searchData);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &PartnerSearchDialog::searchData);
    enterMovesFocus(this);
}

// Each real show starts with empty fields, so criteria of an earlier search do not slip into the
// next one. The two boxes are refilled from their tables and therefore include types and regions
// added since.
void PartnerSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    for (QLineEdit *e : {edtName, edtLxr, edtTele, edtAddress})
        e->clear();
    if (m_kind == PartnerKind::Supplier)
        fillCxComboItems(comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QStringLiteral("id"), true);
    else
        fillCxComboItems(comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("id"), true);
    fillCxComboItems(comZone, QStringLiteral("jxc_zone"), QStringLiteral("z_name"), QStringLiteral("id"), true);
    comType->setCurrentIndex(0);
    comZone->setCurrentIndex(0);
    edtName->setFocus();
}

// The values fill PartnerSearch by position. All six are strings, so a swapped pair would compile
// and search the wrong columns; keep the order equal to that of the struct.
PartnerSearch PartnerSearchDialog::criteria() const
{
    return {edtName->text().trimmed(),    edtLxr->text().trimmed(),  edtTele->text().trimmed(),
            edtAddress->text().trimmed(), comType->currentText().trimmed(), comZone->currentText().trimmed()};
}

// Only closes the dialog with success. The search itself is run by
// PartnerListWindow::btnSearchClick, which then reads criteria().
void PartnerSearchDialog::searchData() { accept(); }

// --- search code ------------------------------------------------------------------------------------------

TF_Ghsgl_Jm::TF_Ghsgl_Jm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ghsgl_Jm"));
    setWindowTitle(QStringLiteral("修改简码"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    edtJm = new KeywordEdit(this);
    edtJm->setObjectName(QStringLiteral("edtJm"));
    edtJm->setMaxLength(20);
    edtJm->setMinimumWidth(200);
    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new FormCaption(QStringLiteral("简        码："), QStringLiteral("供货商："), this));
    row->addWidget(edtJm, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->addWidget(lblName);
    v->addLayout(row);
    v->addSpacing(6);
    v->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TF_Ghsgl_Jm::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Ghsgl_Jm::btnSaveClick);
}

// Must be called before each run: the dialog is reused and has no show event that would replace
// the texts of the previous partner.
void TF_Ghsgl_Jm::setPartner(const QString &name, const QString &jm)
{
    lblName->setText(name);
    edtJm->setText(jm);
}

QString TF_Ghsgl_Jm::jm() const { return edtJm->text(); }

void TF_Ghsgl_Jm::btnSaveClick()
{
    // The mark "1" tells the caller that the text is to be saved. Nothing is stored here;
    // btnJmClick checks the mark and writes the value.
    ctx().gSeleKey = QStringLiteral("1");
    accept();
}

// --- import wizard ---------------------------------------------------------------------------------------

namespace {

// Column numbers of the two import tables. Tick and icon take places 0 and 1 in both, which
// importTable relies on when it fixes the widths of these columns.
enum ColumnCol { ColTick, ColIcon, ColHeader, ColField };
enum RowCol { RowTick, RowIcon, RowName, RowStatus };

QTableWidget *importTable(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(captions);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops in-place editing of the texts. The tick boxes still react to clicks, as they depend on
    // the item's checkable flag and not on the edit triggers.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tick and icon columns keep 28 pixels and cannot be dragged; the last column takes the
    // remaining width.
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    t->setColumnWidth(0, 28);
    t->setColumnWidth(1, 28);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QTableWidgetItem *tickItem(bool ticked)
{
    auto *item = new QTableWidgetItem;
    // The flags are set in full, which leaves out editing; only the check state can be changed by
    // the user.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

PartnerImportWindow::PartnerImportWindow(PartnerKind kind, const QString &objectName, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), m_import(std::make_unique<PartnerImport>(kind))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(640, 460);
    const bool supplier = kind == PartnerKind::Supplier;

    grpColumns = new QGroupBox(QStringLiteral("请选择要导入的字段"), this);
    grpColumns->setObjectName(QStringLiteral("grpColumns"));
    auto *lblHint = new QLabel(QStringLiteral("Excel表格的第一行为标题信息,即导入数据的项目名称"), grpColumns);
    // The link target is just a word. QLabel does not open links by itself unless asked to, so a
    // click arrives as linkActivated and openTemplate finds the real path.
    auto *lblTemplate = new QLabel(QStringLiteral("<a href=\"template\">软件提供的Excel模板</a>"), grpColumns);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    connect(lblTemplate, &QLabel::linkActivated, this, &PartnerImportWindow::openTemplate);
    tblColumns = importTable(grpColumns, "tblColumns",
                             {QString(), QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    tblColumns->setColumnWidth(ColHeader, 220);
    btnOpen = button(grpColumns, "btnOpen", QStringLiteral("打开文件"));
    btnNext = button(grpColumns, "btnNext", QStringLiteral("下一步"));
    btnCancel1 = button(grpColumns, "btnCancel1", QStringLiteral("取消"));
    auto *hint = new QHBoxLayout;
    hint->addWidget(lblHint);
    hint->addStretch();
    hint->addWidget(lblTemplate);
    auto *b1 = new QHBoxLayout;
    b1->addWidget(btnOpen);
    b1->addStretch();
    b1->addWidget(btnNext);
    b1->addWidget(btnCancel1);
    auto *v1 = new QVBoxLayout(grpColumns);
    v1->addLayout(hint);
    v1->addWidget(tblColumns, 1);
    v1->addLayout(b1);

    const QString who = supplier ? QStringLiteral("供货商") : QStringLiteral("客户");
    grpRows = new QGroupBox(supplier ? QStringLiteral("选择要导入的 供货商") : QStringLiteral("选择要导入的客户"), this);
    grpRows->setObjectName(QStringLiteral("grpRows"));
    auto *lblNote = new QLabel(QStringLiteral("说明：不能导入重复的%1名称").arg(who), grpRows);
    setTextTone(lblNote, TextTone::Warning);
    tblRows = importTable(grpRows, "tblRows",
                          {QString(), QString(), QStringLiteral("%1名称").arg(who), QStringLiteral("导入状态")});
    tblRows->setColumnWidth(RowName, 260);
    chkAll = new QCheckBox(QStringLiteral("全选"), grpRows);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    // Ticked before the toggled handler is connected, so the handler does not run while the window
    // is still being built.
    chkAll->setChecked(true);
    btnPrev = button(grpRows, "btnPrev", QStringLiteral("上一步"));
    btnImport = button(grpRows, "btnImport", QStringLiteral("导入"));
    btnCancel2 = button(grpRows, "btnCancel2", QStringLiteral("取消"));
    auto *b2 = new QHBoxLayout;
    b2->addWidget(chkAll);
    b2->addStretch();
    b2->addWidget(btnPrev);
    b2->addWidget(btnImport);
    b2->addWidget(btnCancel2);
    auto *v2 = new QVBoxLayout(grpRows);
    v2->addWidget(lblNote);
    v2->addWidget(tblRows, 1);
    v2->addLayout(b2);

    // Both steps sit in the same layout with equal stretch. showStep hides one of them, and the
    // other then fills the window.
    auto *v = new QVBoxLayout(this);
    v->addWidget(grpColumns, 1);
    v->addWidget(grpRows, 1);

    connect(btnOpen, &QPushButton::clicked, this, &PartnerImportWindow::btnOpenClick);
    connect(btnNext, &QPushButton::clicked, this, &PartnerImportWindow::btnNextClick);
    connect(btnPrev, &QPushButton::clicked, this, &PartnerImportWindow::btnPrevClick);
    connect(btnImport, &QPushButton::clicked, this, &PartnerImportWindow::btnImportClick);
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkAll, &QCheckBox::toggled, this, [this](bool on) {
        // The import object holds the ticks and the table only shows them, so the object is
        // changed first and the rows are then drawn again from it.
        m_import->setAllSele(on);
        btnImport->setEnabled(on);
        showRows();
    });
    connect(tblColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // itemChanged is also emitted while the code fills the table. m_filling filters out those
        // signals, which would otherwise write half-filled rows back into the import object.
        if (m_filling || item->column() != ColTick)
            return;
        const int row = item->row();
        const bool ticked = item->checkState() == Qt::Checked;
        m_import->setColumnSele(row, ticked);
        showColumnField(row);
        // After ticking a column the focus moves to its field box, where the target field is
        // chosen next. showColumnField has run before, because a disabled box could not take the
        // focus.
        if (ticked)
            if (QWidget *w = tblColumns->cellWidget(row, ColField))
                w->setFocus();
    });
    connect(tblRows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Uses the same guard as the column table: only a user's click on the tick reaches the
        // import object.
        if (!m_filling && item->column() == RowTick)
            m_import->setRowSele(item->row(), item->checkState() == Qt::Checked);
    });
    showStep(1);
}

// isVisibleTo asks whether the group would show along with the window, so the answer also holds
// while the window itself is hidden.
bool PartnerImportWindow::isStep2() const { return grpRows->isVisibleTo(this); }

void PartnerImportWindow::showStep(int step)
{
    grpColumns->setVisible(step == 1);
    grpRows->setVisible(step == 2);
}

void PartnerImportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Every show starts afresh at step 1 with an empty column map.
    m_import = std::make_unique<PartnerImport>(m_import->profile().kind);
    // Describes only the current showing of the window; the list window reads it after the run to
    // decide whether to refresh.
    m_imported = false;
    grpColumns->setTitle(QStringLiteral("请选择要导入的字段"));
    showColumns();
    showRows();
    // Stays disabled until openFile has read a workbook, since without one there are no columns to
    // map.
    btnNext->setEnabled(false);
    showStep(1);
}

void PartnerImportWindow::openTemplate()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_import->templatePath()));
}

void PartnerImportWindow::btnOpenClick()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), documentsPath(), QStringLiteral("(*.xlsx);;(*.xls)"));
    // An empty path means that the file dialog was cancelled; a workbook opened earlier then stays
    // in use.
    if (!path.isEmpty())
        openFile(path);
}

// Reads the workbook and shows its columns; returns false if it cannot be read. In that case the
// title, the column table and the "下一步" button stay as they were. Only SheetError is handled here,
// other exceptions go on to the caller.
bool PartnerImportWindow::openFile(const QString &path)
{
    try {
        m_import->open(path);
    } catch (const sheet::SheetError &) {
        prompt().information(kImportNoExcelText);
        return false;
    }
    grpColumns->setTitle(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(m_import->columns().size()));
    showColumns();
    btnNext->setEnabled(true);
    return true;
}

void PartnerImportWindow::showColumns()
{
    // Replacing items emits itemChanged, so the flag stays set until the whole table is filled.
    m_filling = true;
    const QList<PartnerImport::Field> fields = m_import->fields();
    const QList<PartnerImport::Column> &columns = m_import->columns();
    tblColumns->setRowCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const PartnerImport::Column &c = columns.at(i);
        tblColumns->setItem(i, ColTick, tickItem(c.sele));
        auto *icon = textItem(QString());
        icon->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        tblColumns->setItem(i, ColIcon, icon);
        tblColumns->setItem(i, ColHeader, textItem(c.header));
        // A field box from an earlier file is reused for the same row. Creating it again each time
        // would also mean connecting it again; rows beyond the old count get a new one.
        auto *combo = qobject_cast<QComboBox *>(tblColumns->cellWidget(i, ColField));
        if (!combo) {
            combo = new QComboBox(tblColumns);
            combo->setObjectName(QStringLiteral("comField%1").arg(i));
            tblColumns->setCellWidget(i, ColField, combo);
            // activated is emitted for a user's choice and not for an index set by code. The
            // captured row number stays valid because the table's rows are never moved.
            connect(combo, &QComboBox::activated, this, [this, combo, i] {
                m_import->setColumnField(i, combo->currentData().toString());
            });
        }
        QSignalBlocker block(combo);
        combo->clear();
        // The first entry is blank with an empty id, which is how a column is left without a
        // field.
        combo->addItem(QString(), QString());
        for (const PartnerImport::Field &f : fields)
            combo->addItem(f.name, f.id);
        showColumnField(i);
    }
    m_filling = false;
}

void PartnerImportWindow::showColumnField(int row)
{
    auto *combo = qobject_cast<QComboBox *>(tblColumns->cellWidget(row, ColField));
    // Returns when the row has no box yet or lies beyond the current columns.
    if (!combo || row >= m_import->columns().size())
        return;
    const PartnerImport::Column &c = m_import->columns().at(row);
    QSignalBlocker block(combo);
    // findData returns -1 for an id that is not in the box, and max turns that into 0, the blank
    // entry.
    combo->setCurrentIndex(std::max(0, combo->findData(c.fieldId)));
    // In the supplier window a column takes a field only while ticked.
    combo->setEnabled(m_import->profile().kind != PartnerKind::Supplier || c.sele);
}

// Draws the staged rows with their ticks and states. It is called after staging, after an import,
// and when all ticks change.
void PartnerImportWindow::showRows()
{
    m_filling = true;
    // Resets m_filling when the function is left in any way. fillImportRows may be cut short by an
    // exception, and a flag left set would make both tables ignore every later tick.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    const QList<PartnerImport::Row> &rows = m_import->rows();
    fillImportRows(tblRows, rows.size(), [&rows](qsizetype i) {
        const PartnerImport::Row &r = rows.at(i);
        return ImportRowView{r.sele, r.image, r.name, r.status};
    });
}

// Stages the rows of the open workbook and moves to step 2. The step changes only after listing
// has finished; a cancel returns early, with the table emptied and step 1 still showing.
void PartnerImportWindow::btnNextClick()
{
    if (!m_import->isOpen())
        return;
    try {
        // The state of "全选" decides how the new rows are ticked, and the returned count goes into
        // the group title.
        const int count = m_import->stage(chkAll->isChecked());
        grpRows->setTitle(QStringLiteral("选择要导入的 %1资料（共%2条记录）")
                              .arg(m_import->profile().kind == PartnerKind::Supplier ? QStringLiteral("供货商")
                                                                                    : QStringLiteral("客户"))
                              .arg(count));
        btnImport->setEnabled(chkAll->isChecked());
        showRows();
    } catch (const OperationCancelled &) {
        // Cancelled while listing: step 1 stays, the next "下一步" lists afresh.
        tblRows->setRowCount(0);
        return;
    }
    showStep(2);
}

// Only switches the view: the workbook and the column choices are kept. Pressing "下一步" again
// stages the rows anew.
void PartnerImportWindow::btnPrevClick() { showStep(1); }

// Runs the import of the staged rows and reports the result. The rows are drawn again on every way
// out of the run, so the status column matches the import object even after a cancel or an error.
void PartnerImportWindow::btnImportClick()
{
    if (m_import->rows().isEmpty()) {
        prompt().information(kImportNoDataText);
        return;
    }
    PartnerImport::Result result;
    try {
        result = m_import->run();
    } catch (const OperationCancelled &e) {
        showRows();
        prompt().information(e.text());
        return;
    } catch (...) {
        // The table is brought up to date first, then the same exception is passed on; this
        // handler does not report the error itself.
        showRows();
        throw;
    }
    // Reached only when run() has returned normally; a cancelled or failed run leaves the flag
    // untouched.
    m_imported = true;
    showRows();
    prompt().information(PartnerImport::summaryText(result));
}

// --- list window ------------------------------------------------------------------------------------------

PartnerListWindow::PartnerListWindow(PartnerKind kind, QWidget *parent) : QDialog(parent), m_logic(makeLogic(kind))
{
    const PartnerProfile &s = m_logic->profile();
    const bool supplier = isSupplier(s);
    setObjectName(supplier ? QStringLiteral("TF_Ghsgl") : QStringLiteral("TF_Khgl"));
    setWindowTitle(supplier ? QStringLiteral("供货商信息") : QStringLiteral("客户信息"));
    // Wide enough for every column at its content width on a 1366 x 768 screen.
    resize(1120, 600);

    edtKey = new KeywordEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(260);
    btnQuery = button(this, "btnQuery", QStringLiteral("查询(F2)"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(supplier ? QStringLiteral("请输入供货商的相关信息进行查询：")
                                          : QStringLiteral("请输入客户的相关信息进行查询："),
                                 this));
    keyRow->addWidget(edtKey);
    keyRow->addWidget(btnQuery);
    keyRow->addStretch();
    auto *lblForbid = new QLabel(supplier ? QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)")
                                          : QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)"),
                                 this);
    setTextTone(lblForbid, TextTone::Warning);
    keyRow->addWidget(lblForbid);

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->addColumn(s.col("sn"), QStringLiteral("编号"), 60)->setFooterCount(QStringLiteral("记录数："));
    dbgList->addColumn(s.col("name"), supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"), 150);
    dbgList->addColumn(s.col("lxr"), QStringLiteral("联系人"), 65);
    dbgList->addColumn(s.col("tele"), QStringLiteral("联系电话"), 95);
    // The type name has a different column name for each kind, gt_name or ktname; it has to match
    // what the list queries return.
    dbgList->addColumn(supplier ? QStringLiteral("gt_name") : QStringLiteral("ktname"),
                       supplier ? QStringLiteral("供货商类型") : QStringLiteral("客户类型"), 80);
    dbgList->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 70);
    setJeColumnFormat(
        dbgList->addColumn(s.col("lwje"), supplier ? QStringLiteral("我方应付金额") : QStringLiteral("我方应收金额"), 95));
    dbgList->addColumn(s.col("address"), QStringLiteral("联系地址"), 140);
    dbgList->addColumn(s.col("default"), supplier ? QStringLiteral("默认供货商") : QStringLiteral("默认客户"), 70);
    dbgList->addColumn(s.col("forbid"), QStringLiteral("禁用"), 40);
    dbgList->addColumn(s.col("jm"), supplier ? QStringLiteral("简码") : QStringLiteral("简码 "), 60);
    dbgList->addColumn(s.col("note"), QStringLiteral("备注"), 120);
    dbgList->setColumnAutoWidth(true);
    // The hook's second argument is not used; the menu entries work on the grid's current row.
    dbgList->setContextMenuHook([this](QMenu *menu, int) { fillMenu(menu); });

    btnAdd = button(this, "btnAdd", QStringLiteral("增加"));
    btnModi = button(this, "btnModi", QStringLiteral("修改"));
    btnDele = button(this, "btnDele", QStringLiteral("删除"));
    btnPrint = button(this, "btnPrint", QStringLiteral("打印"));
    btnImport = button(this, "btnImport", QStringLiteral("导入"));
    btnSearch = button(this, "btnSearch", QStringLiteral("查找"));
    btnExport = button(this, "btnExport", QStringLiteral("导出"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    // Kept as a member so that addButton can insert further buttons later.
    m_buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModi, btnDele, btnSearch, btnPrint, btnImport, btnExport})
        m_buttons->addWidget(b);
    m_buttons->addStretch();
    m_buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(keyRow);
    v->addWidget(dbgList, 1);
    v->addLayout(m_buttons);

    connect(btnQuery, &QPushButton::clicked, this, &PartnerListWindow::searchKeys);
    connect(edtKey, &QLineEdit::returnPressed, this, &PartnerListWindow::searchKeys);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &PartnerListWindow::searchKeys);
    connect(btnAdd, &QPushButton::clicked, this, &PartnerListWindow::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &PartnerListWindow::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &PartnerListWindow::btnDeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &PartnerListWindow::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &PartnerListWindow::btnPrintClick);
    connect(btnImport, &QPushButton::clicked, this, &PartnerListWindow::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &PartnerListWindow::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgList, &DataGrid::rowDoubleClicked, this, &PartnerListWindow::btnModiClick);
}

// Inserts a button directly after "导出". With the seven buttons at 0 to 6, the new one gets index 7
// and pushes the stretch and "退出" to the right. A second call also inserts at 7, so it lands left
// of the first.
void PartnerListWindow::addButton(QPushButton *button)
{
    m_buttons->insertWidget(m_buttons->indexOf(btnExport) + 1, button);
}

void PartnerListWindow::fillMenu(QMenu *menu) const
{
    // The method is const, but the slots change the window, so the actions need a non-const
    // receiver.
    auto *self = const_cast<PartnerListWindow *>(this);
    menu->addAction(QStringLiteral("增加(&S)"), self, &PartnerListWindow::btnAddClick);
    menu->addAction(QStringLiteral("修改(&T)"), self, &PartnerListWindow::btnModiClick);
    menu->addAction(QStringLiteral("删除(&U)"), self, &PartnerListWindow::btnDeleClick);
    QAction *forbid = menu->addAction(QStringLiteral("禁用(&V)"));
    forbid->setCheckable(true);
    // Without a current row there is no flag to read, and the entry stays unticked.
    if (!dbgList->isEmpty() && dbgList->currentRow() >= 0)
        forbid->setChecked(dbgList->currentValue(m_logic->profile().col("forbid")).toInt() != 0);
    // triggered is emitted only by the user, not by setChecked above, and it carries the new
    // state. For a forbidden partner the entry starts ticked, so choosing it calls
    // btnForbidClick(false).
    connect(forbid, &QAction::triggered, self, &PartnerListWindow::btnForbidClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("修改简码(&W)"), self, &PartnerListWindow::btnJmClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("查找(&X)"), self, &PartnerListWindow::btnSearchClick);
    menu->addAction(QStringLiteral("全部(&Y)"), self, &PartnerListWindow::btnAllClick);
    menu->addAction(QStringLiteral("打印(&Z)"), self, &PartnerListWindow::btnPrintClick);
}

// The dialog is built on first use and then kept, like the others below. Its contents therefore
// have to be renewed on each show and not in the constructor.
PartnerDialog *PartnerListWindow::addDialog()
{
    if (!m_add)
        m_add = createAddDialog();
    return m_add;
}

PartnerDialog *PartnerListWindow::modiDialog()
{
    if (!m_modi)
        m_modi = createModiDialog();
    return m_modi;
}

PartnerSearchDialog *PartnerListWindow::searchDialog()
{
    if (!m_search)
        m_search = createSearchDialog();
    return m_search;
}

// One class serves suppliers and customers here, so unlike its neighbours this dialog needs no
// create function per kind.
TF_Ghsgl_Jm *PartnerListWindow::jmDialog()
{
    if (!m_jm)
        m_jm = new TF_Ghsgl_Jm(this);
    return m_jm;
}

PartnerImportWindow *PartnerListWindow::importWindow()
{
    if (!m_import)
        m_import = createImportWindow();
    return m_import;
}

// Each real show starts with the plain list and an empty key field, dropping a search from the
// last visit. Restoring a minimised window keeps the current rows.
void PartnerListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    edtKey->clear();
    runQuery(m_logic->listQuery());
}

// Empties the grid when the window is closed, as the next show queries again anyway. Minimising is
// spontaneous and leaves the rows in place.
void PartnerListWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        dbgList->clearData();
}

// Every listing goes through here, so m_query always holds the query behind the rows on screen.
// The argument can be m_query itself, as refresh() passes it by reference.
void PartnerListWindow::runQuery(const ListQuery &query, const QString &selectSn)
{
    m_query = query;
    dbgList->setQuery(query.sql, query.binds);
    // An empty number asks for no particular row, as after a delete.
    if (!selectSn.isEmpty())
        selectGridRow(dbgList, m_logic->profile().col("sn"), selectSn);
}

// Repeats the last query, so a search stays in force after a change. A new partner that does not
// match that search is not listed.
void PartnerListWindow::refresh(const QString &selectSn) { runQuery(m_query, selectSn); }

// An empty result means that no row is current; the commands below treat it as nothing to do.
QString PartnerListWindow::currentSn() const
{
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, m_logic->profile().col("sn"));
}

QString PartnerListWindow::currentName() const
{
    const int row = dbgList->currentRow();
    return row < 0 ? QString() : dbgList->text(row, m_logic->profile().col("name"));
}

void PartnerListWindow::searchKeys() { runQuery(m_logic->keySearch(edtKey->text())); }

// Clears the key and runs the normal key search with an empty text, which also replaces an
// advanced search remembered in m_query.
void PartnerListWindow::btnAllClick()
{
    edtKey->clear();
    searchKeys();
}

void PartnerListWindow::btnAddClick()
{
    PartnerDialog *dialog = addDialog();
    // After a cancel nothing was added, so the grid keeps its rows and its selection.
    if (runDialog(dialog) == QDialog::Accepted)
        refresh(dialog->savedSn());
}

void PartnerListWindow::btnModiClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    PartnerDialog *dialog = modiDialog();
    // The number must be set before the dialog runs, because its show event loads the partner at
    // once.
    dialog->setPartnerSn(sn);
    runDialog(dialog);
    // Runs after a cancel too, as the type and region windows opened from the dialog may have
    // changed names shown in this list.
    refresh(sn);
}

void PartnerListWindow::btnDeleClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    // remove() returning false leaves the list as it is. After a delete no number is passed on,
    // since the row no longer exists.
    if (m_logic->remove(sn))
        refresh();
}

void PartnerListWindow::btnSearchClick()
{
    PartnerSearchDialog *dialog = searchDialog();
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The key no longer describes the rows once the advanced search replaces them, so it is
    // cleared.
    edtKey->clear();
    runQuery(m_logic->advancedSearch(dialog->criteria()));
}

void PartnerListWindow::btnForbidClick(bool forbid)
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    // The value is the wanted state as sent by the menu entry; it is stored as given and not
    // toggled here.
    m_logic->setForbid(sn, forbid);
    refresh(sn);
}

void PartnerListWindow::btnJmClick()
{
    const QString sn = currentSn();
    if (dbgList->isEmpty() || sn.isEmpty())
        return;
    TF_Ghsgl_Jm *dialog = jmDialog();
    dialog->setPartner(currentName(), dbgList->currentText(m_logic->profile().col("jm")));
    // Removes a mark left by another window, which would otherwise count as a save. "保存" sets "1"
    // and the text is stored; "退出" leaves the key empty and nothing happens.
    ctx().gSeleKey.clear();
    runDialog(dialog);
    if (ctx().gSeleKey == QLatin1String("1")) {
        m_logic->setJm(sn, dialog->jm());
        refresh(sn);
    }
    // The key is shared by the whole program, so the mark is taken away once it has been used.
    ctx().gSeleKey.clear();
}

void PartnerListWindow::btnPrintClick()
{
    if (dbgList->isEmpty())
        return;
    // The rows as listed.
    const QStringList fields = dbgList->fields();
    // Copies the grid's rows in their present order, each with its values in the order of the
    // field list. ReportDataset receives both, so a field must have the same place in each row.
    QList<QVariantList> rows;
    for (int r = 0; r < dbgList->rowCount(); ++r) {
        QVariantList values;
        for (const QString &f : fields)
            values << dbgList->value(r, f);
        rows << values;
    }
    const bool supplier = isSupplier(m_logic->profile());
    printList(supplier ? QStringLiteral("ghsxx") : QStringLiteral("khxx"), report::ReportDataset(fields, rows), this);
}

void PartnerListWindow::btnExportClick() { exportGridWithDialog(dbgList, this); }

void PartnerListWindow::btnImportClick()
{
    PartnerImportWindow *window = importWindow();
    runDialog(window);
    // The list is read again only after a completed import. The current number is fetched before
    // the reload, so the same partner is selected afterwards.
    if (window->imported())
        refresh(currentSn());
}

} // namespace jxc::masterdata
