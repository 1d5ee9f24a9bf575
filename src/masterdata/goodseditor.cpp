/*
 * Builds and runs the dialog in which a goods record is typed in or changed: the form fields, a
 * picture box, a list of materials and two floating panels, one for choosing a class and one for
 * picking goods. Field values leave through input(), which gathers them into a GoodsInput for
 * whoever saves. Helper windows for units, colours, shelves, material lines and the camera are
 * created on first use and get their parameters through fields of ctx(), which are set just before
 * runDialog() and cleared straight after. The pick panel serves two purposes, told apart by
 * m_pickMode. done() is the common exit that drops temporary photos and empties the grids, so
 * anything still needed from them must be used before it runs.
 */
#include "masterdata/goodseditor.h"

#include "core/context.h"
#include "core/db.h"
#include "core/formats.h"
#include "core/prompt.h"
#include "masterdata/camera.h"
#include "masterdata/codelist.h"
#include "masterdata/goodsui.h"
#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"
#include "masterdata/picture.h"
#include "masterdata/plxximport.h"
#include "masterdata/plxxsele.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

const QString kCaptionWidth = QStringLiteral("一级批发价：");

// The code box: 20 characters can be typed, while a code proposed from a
// long name may hold the 32 characters of g_sn. A text longer than the
// typed limit may be shortened but not lengthened by typing.
class TypedLimitValidator : public QValidator {
public:
    // The edit is also the QObject parent, so the validator is destroyed with its box and m_edit
    // does not outlive it.
    TypedLimitValidator(QLineEdit *edit, int typedLimit) : QValidator(edit), m_edit(edit), m_limit(typedLimit) {}
    State validate(QString &input, int &) const override
    {
        if (input.size() <= m_limit || input.size() <= m_edit->text().size())
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit *m_edit;
    int m_limit;
};

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons inside a dialog auto-default, so Enter in a field would click one of
    // them. That would clash with enterMovesFocus(), which the constructor switches on for the
    // whole editor.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 keeps Qt's own default limit; edtLb uses this because its text is set by
    // takeClass() and not typed.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

CurrencyEdit *amountEdit(QWidget *parent, const char *name)
{
    auto *e = new CurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox *combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    // Without NoInsert, pressing Enter in an editable list would append the typed text as a new
    // entry, although nothing was stored in the code table behind the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A small square button beside a list ("...").
QPushButton *sideButton(QWidget *parent, const char *name, bool red = false)
{
    auto *b = button(parent, name, QStringLiteral("…"));
    b->setFixedWidth(26);
    if (red)
        b->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#d9363e;border:1px solid #a52a2a;"
                                        "border-radius:2px;font-weight:bold;}"
                                        "QPushButton:hover{background:#e5484f;}"));
    return b;
}

// Adding the field to the layout makes the new box its parent. Hiding the returned box therefore
// hides field and button together, which is why the visibility groups in buildForm() hold the box
// and not the field.
QWidget *withButton(QWidget *parent, QWidget *field, QWidget *side)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(field, 1);
    h->addWidget(side);
    return box;
}

QLabel *caption(QWidget *parent, const QString &text) { return new FormCaption(text, kCaptionWidth, parent); }

} // namespace

// The order matters: buildForm() creates the three lists that registerCaller() receives, and
// buildPanels() comes after it so that the panels are younger siblings and start out stacked above
// the form. listTag() depends on m_mode, which the initialiser list has already set.
GoodsEditor::GoodsEditor(Mode mode, const QString &objectName, const QString &caption_, QWidget *parent)
    : QDialog(parent), m_mode(mode)
{
    setObjectName(objectName);
    setWindowTitle(caption_);
    buildForm();
    buildPanels();

    const QString tag = listTag();
    HandBack::registerCaller(PickList::Unit, tag, ComDw);
    HandBack::registerCaller(PickList::Colour, tag, comColor);
    HandBack::registerCaller(PickList::Shelf, tag, comHjxx);

    // F5 has two meanings. While the pick panel is open it confirms the highlighted row, otherwise
    // it saves; testing the panel first keeps a pick from saving a half-finished record.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (pnlPick->isVisible())
            btnPickOKClick();
        else
            saveValue();
    });
    enterMovesFocus(this);
}

// Child widgets are deleted later, in the QObject destructor, so the three lists still exist while
// they are unregistered. The tag must be the one used in the constructor, which holds because
// m_mode selects it in both places.
GoodsEditor::~GoodsEditor()
{
    const QString tag = listTag();
    HandBack::unregisterCaller(PickList::Unit, tag);
    HandBack::unregisterCaller(PickList::Colour, tag);
    HandBack::unregisterCaller(PickList::Shelf, tag);
}

// The tag tells adding and changing apart, both when the lists are registered and when
// openCodeList() announces who is calling.
QString GoodsEditor::listTag() const { return m_mode == Mode::Add ? kTagGoodsAdd : kTagGoodsModi; }

void GoodsEditor::buildForm()
{
    grpInfo = new QGroupBox(QStringLiteral("商品信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));

    edtLb = lineEdit(grpInfo, "edtLb", 0);
    edtLb->setReadOnly(true);
    edtLb->setPlaceholderText(kGoodsClassBoxHint);
    edtLb->setToolTip(kGoodsClassBoxHint);
    // A QLineEdit has no clicked signal, so eventFilter() watches for the mouse press and opens
    // the class panel.
    edtLb->installEventFilter(this);
    btnClass = sideButton(grpInfo, "btnClass", true);
    btnClass->setToolTip(kGoodsClassBoxHint);
    edtSpbh = lineEdit(grpInfo, "edtSpbh", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sn")));
    edtSpbh->setValidator(new TypedLimitValidator(edtSpbh, 20));
    edtSpmc = lineEdit(grpInfo, "edtSpmc", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_name"), 50));
    edtGgxh = lineEdit(grpInfo, "edtGgxh", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("gg_name"), 60));
    ComDw = combo(grpInfo, "ComDw", false);
    comColor = combo(grpInfo, "comColor", true);
    comColor->lineEdit()->setMaxLength(inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("color_name")));
    btnColor = sideButton(grpInfo, "btnColor");
    comHjxx = combo(grpInfo, "comHjxx", true);
    comHjxx->lineEdit()->setMaxLength(inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("hj_name")));
    btnHjxx = sideButton(grpInfo, "btnHjxx");
    edtCd = lineEdit(grpInfo, "edtCd", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sccs"), 60));
    edtBz = lineEdit(grpInfo, "edtBz", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_bz"), 100));
    edtTxm = lineEdit(grpInfo, "edtTxm", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sptm"), 64));
    edtJj = amountEdit(grpInfo, "edtJj");
    edtPjjj = amountEdit(grpInfo, "edtPjjj");
    edtCbze = amountEdit(grpInfo, "edtCbze");
    edtSj = amountEdit(grpInfo, "edtSj");
    edtSj1 = amountEdit(grpInfo, "edtSj1");
    edtSj2 = amountEdit(grpInfo, "edtSj2");
    edtSj3 = amountEdit(grpInfo, "edtSj3");
    edtSj4 = amountEdit(grpInfo, "edtSj4");
    edtSj5 = amountEdit(grpInfo, "edtSj5");
    edtJjgj = amountEdit(grpInfo, "edtJjgj");
    edtQckc = amountEdit(grpInfo, "edtQckc");
    comCk = new CodeComboBox(grpInfo);
    comCk->setObjectName(QStringLiteral("comCk"));
    edtZdkc = lineEdit(grpInfo, "edtZdkc", 6);
    // Six characters and the range 0 to 999999 describe the same limit. The box may stay empty,
    // and input() then reads it as 0 because toInt() fails on empty text.
    edtZdkc->setValidator(new QIntValidator(0, 999999, edtZdkc));
    comTclb = combo(grpInfo, "comTclb", false);
    comTclb->addItems(goodsCommissionKindTexts());
    edtTc = amountEdit(grpInfo, "edtTc");
    edtTc->setDecimalPlaces(2);
    edtTc->setMaxTextLength(6);
    lblTc = caption(grpInfo, QStringLiteral("提成金额："));
    lblTc->setObjectName(QStringLiteral("lblTc"));
    lblTcUnit = new QLabel(grpInfo);
    lblTcUnit->setObjectName(QStringLiteral("lblTcUnit"));
    lblTcUnit->setFixedWidth(14);
    chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"), grpInfo);
    chkZp->setObjectName(QStringLiteral("chkZp"));
    chkCmtx = new QCheckBox(QStringLiteral("重名提醒"), grpInfo);
    chkCmtx->setObjectName(QStringLiteral("chkCmtx"));
    chkPl = new QCheckBox(QStringLiteral("该商品由其他配料组成"), grpInfo);
    chkPl->setObjectName(QStringLiteral("chkPl"));

    auto *form = new QGridLayout(grpInfo);
    form->setContentsMargins(12, 14, 12, 10);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(8);
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    for (int c : {2, 4})
        form->setColumnMinimumWidth(c, 90);
    // Places a caption and its field as one of three pairs per row. Pair col uses grid columns col
    // * 2 and col * 2 + 1, so put(1, 2, ...) fills columns 4 and 5, which matches the stretch on
    // 1, 3 and 5 above. It returns the caption so that a group can hide caption and field
    // together; an empty text creates no caption and returns nullptr.
    auto put = [&](int row, int col, const QString &text, QWidget *field) -> QLabel * {
        QLabel *l = nullptr;
        if (!text.isEmpty()) {
            l = caption(grpInfo, text);
            form->addWidget(l, row, col * 2);
        }
        field->setMinimumWidth(130);
        form->addWidget(field, row, col * 2 + 1);
        return l;
    };
    put(0, 0, QStringLiteral("所属类别："), withButton(grpInfo, edtLb, btnClass));
    put(0, 1, QStringLiteral("商品编号："), edtSpbh);
    put(0, 2, QStringLiteral("商品名称："), edtSpmc);
    put(1, 0, QStringLiteral("规格型号："), edtGgxh);
    put(1, 1, QStringLiteral("单        位："), ComDw);
    QWidget *colourBox = withButton(grpInfo, comColor, btnColor);
    // The groups filled from here on are what applyVisibility() switches. A field added to the
    // form without its caption in the same group would leave a lone label behind when hidden.
    m_colourWidgets << put(1, 2, QStringLiteral("商品颜色："), colourBox) << colourBox;
    QWidget *shelfBox = withButton(grpInfo, comHjxx, btnHjxx);
    m_shelfWidgets << put(2, 0, QStringLiteral("所在货架："), shelfBox) << shelfBox;
    m_originWidgets << put(2, 1, QStringLiteral("产品产地："), edtCd) << edtCd;
    put(2, 2, QStringLiteral("商品条码："), edtTxm);
    put(3, 0, QStringLiteral("预设进价："), edtJj);
    put(3, 1, QStringLiteral("预设售价："), edtSj);
    put(3, 2, QStringLiteral("库存下限："), edtZdkc);
    put(4, 0, QStringLiteral("计件工价："), edtJjgj);
    put(4, 1, QStringLiteral("提成方式："), comTclb);
    auto *tcBox = new QWidget(grpInfo);
    auto *tcRow = new QHBoxLayout(tcBox);
    tcRow->setContentsMargins(0, 0, 0, 0);
    tcRow->setSpacing(2);
    tcRow->addWidget(edtTc, 1);
    tcRow->addWidget(lblTcUnit);
    // This caption is placed by hand because it already exists as lblTc, whose text
    // commissionChanged() replaces. Its columns 4 and 5 are the ones put() would use for pair 2.
    form->addWidget(lblTc, 4, 4);
    tcBox->setMinimumWidth(130);
    form->addWidget(tcBox, 4, 5);
    const QList<QPair<QString, CurrencyEdit *>> levels{{QStringLiteral("一级批发价："), edtSj1},
                                                       {QStringLiteral("二级批发价："), edtSj2},
                                                       {QStringLiteral("三级批发价："), edtSj3},
                                                       {QStringLiteral("四级批发价："), edtSj4},
                                                       {QStringLiteral("五级批发价："), edtSj5}};
    // Three prices fit in a row: i = 0, 1, 2 go to row 5, while i = 3 gives row 6, pair 0 and i =
    // 4 gives row 6, pair 1. A sixth level would still fit in row 6, but a seventh would land in
    // row 7, where the cost fields are.
    for (int i = 0; i < levels.size(); ++i)
        m_levelWidgets << put(5 + i / 3, i % 3, levels.at(i).first, levels.at(i).second) << levels.at(i).second;
    m_costWidgets << put(7, 0, QStringLiteral("商品均价："), edtPjjj) << edtPjjj;
    m_costWidgets << put(7, 1, QStringLiteral("成本总额："), edtCbze) << edtCbze;
    m_openingWidgets << put(7, 2, QStringLiteral("期初库存："), edtQckc) << edtQckc;
    m_openingWidgets << put(8, 0, QStringLiteral("期初仓库："), comCk) << comCk;
    auto *remarkLabel = caption(grpInfo, QStringLiteral("备        注："));
    form->addWidget(remarkLabel, 9, 0);
    form->addWidget(edtBz, 9, 1, 1, 5);
    auto *checks = new QHBoxLayout;
    checks->setSpacing(24);
    checks->addWidget(chkZp);
    checks->addWidget(chkCmtx);
    checks->addWidget(chkPl);
    checks->addStretch();
    form->addLayout(checks, 10, 1, 1, 5);

    // --- picture ------------------------------------------------------------------------------
    auto *picBox = new QGroupBox(QStringLiteral("商品图片："), this);
    picBox->setObjectName(QStringLiteral("grpPic"));
    imgPic = new QLabel(picBox);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setFixedSize(190, 190);
    imgPic->setAlignment(Qt::AlignCenter);
    imgPic->setFrameShape(QFrame::StyledPanel);
    imgPic->setStyleSheet(QStringLiteral("background:#ffffff;"));
    edtPic = lineEdit(picBox, "edtPic", 100);
    edtPic->setReadOnly(true);
    btnPic = new QToolButton(picBox);
    btnPic->setObjectName(QStringLiteral("btnPic"));
    btnPic->setText(QStringLiteral("操作"));
    // The button is split in two: its main part emits clicked and goes to btnCameraClick(), and
    // its arrow opens the menu with photo, browse and clear.
    btnPic->setPopupMode(QToolButton::MenuButtonPopup);
    m_picMenu = new QMenu(btnPic);
    m_picMenu->setObjectName(QStringLiteral("picMenu"));
    connect(m_picMenu->addAction(QStringLiteral("拍照(&X)")), &QAction::triggered, this, &GoodsEditor::btnPhotoClick);
    connect(m_picMenu->addAction(QStringLiteral("浏览(&Y)")), &QAction::triggered, this,
            &GoodsEditor::btnBrowseClick);
    connect(m_picMenu->addAction(QStringLiteral("清除(&Z)")), &QAction::triggered, this,
            &GoodsEditor::btnClearPicClick);
    btnPic->setMenu(m_picMenu);
    auto *picRow = new QHBoxLayout;
    picRow->setSpacing(4);
    picRow->addWidget(edtPic, 1);
    picRow->addWidget(btnPic);
    auto *picLayout = new QVBoxLayout(picBox);
    picLayout->setContentsMargins(10, 14, 10, 10);
    picLayout->addWidget(imgPic, 0, Qt::AlignHCenter);
    picLayout->addLayout(picRow);
    picLayout->addStretch();
    picBox->setFixedWidth(220);

    // --- material panel ---------------------------------------------------------------------------
    grpPl = new QGroupBox(QStringLiteral("配料信息"), this);
    grpPl->setObjectName(QStringLiteral("grpPl"));
    dbgPl = new DataGrid(grpPl);
    dbgPl->setObjectName(QStringLiteral("dbgPl"));
    GridColumn *first = dbgPl->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 100);
    first->setFooterCount(QStringLiteral("记录数："));
    dbgPl->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 170);
    dbgPl->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgPl->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    GridColumn *qty = dbgPl->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70);
    setSlColumnFormat(qty);
    dbgPl->addColumn(QStringLiteral("ck_name"), QStringLiteral("所在仓库"), 100);
    dbgPl->setColumnAutoWidth(true);
    dbgPl->setMinimumHeight(170);
    edtPlKey = lineEdit(grpPl, "edtPlKey", 32);
    edtPlKey->setPlaceholderText(QStringLiteral("输入配料编号、名称或简码"));
    btnPlSearch = sideButton(grpPl, "btnPlSearch");
    btnAddPl = button(grpPl, "btnAddPl", QStringLiteral("添加"));
    btnModiPl = button(grpPl, "btnModiPl", QStringLiteral("修改"));
    btnDelePl = button(grpPl, "btnDelePl", QStringLiteral("删除"));
    btnCopyPl = button(grpPl, "btnCopyPl", QStringLiteral("从现有成品复制"));
    btnImportPl = button(grpPl, "btnImportPl", QStringLiteral("导入"));
    auto *plTools = new QHBoxLayout;
    plTools->setSpacing(6);
    plTools->addWidget(new QLabel(QStringLiteral("配料查找："), grpPl));
    plTools->addWidget(withButton(grpPl, edtPlKey, btnPlSearch));
    plTools->addStretch();
    for (QPushButton *b : {btnAddPl, btnModiPl, btnDelePl, btnCopyPl, btnImportPl})
        plTools->addWidget(b);
    auto *plLayout = new QVBoxLayout(grpPl);
    plLayout->setContentsMargins(10, 12, 10, 10);
    plLayout->addLayout(plTools);
    plLayout->addWidget(dbgPl, 1);
    // Hidden until chkPl is ticked; compositeToggled() shows it and adjusts the height of the
    // window.
    grpPl->hide();

    btnSave = button(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(grpInfo, 1);
    top->addWidget(picBox);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 10);
    v->setSpacing(10);
    v->addLayout(top);
    v->addWidget(grpPl, 1);
    v->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(btnExit, &QPushButton::clicked, this, &GoodsEditor::reject);
    connect(btnClass, &QPushButton::clicked, this, &GoodsEditor::btnClassClick);
    // The activated signal comes from a choice by the user and not from setCurrentIndex(). Filling
    // or resetting the list in code therefore cannot open the unit window by itself.
    connect(ComDw, &QComboBox::activated, this, &GoodsEditor::unitActivated);
    connect(btnColor, &QPushButton::clicked, this, &GoodsEditor::btnColorClick);
    connect(btnHjxx, &QPushButton::clicked, this, &GoodsEditor::btnHjxxClick);
    // This signal also follows index changes made in code, which is why setCommissionKind() blocks
    // it and calls commissionChanged() itself.
    connect(comTclb, &QComboBox::currentIndexChanged, this, &GoodsEditor::commissionChanged);
    for (CurrencyEdit *e : {edtQckc, edtPjjj, edtJjgj})
        connect(e, &CurrencyEdit::valueChanged, this, [this] { costChanged(false); });
    connect(edtCbze, &CurrencyEdit::valueChanged, this, [this] { costChanged(true); });
    connect(chkPl, &QCheckBox::toggled, this, &GoodsEditor::compositeToggled);
    connect(btnPic, &QToolButton::clicked, this, &GoodsEditor::btnCameraClick);
    connect(btnAddPl, &QPushButton::clicked, this, &GoodsEditor::btnAddPlClick);
    connect(btnPlSearch, &QPushButton::clicked, this, &GoodsEditor::btnAddPlClick);
    connect(btnModiPl, &QPushButton::clicked, this, &GoodsEditor::btnModiPlClick);
    connect(btnDelePl, &QPushButton::clicked, this, &GoodsEditor::btnDelePlClick);
    connect(btnCopyPl, &QPushButton::clicked, this, &GoodsEditor::btnCopyPlClick);
    connect(btnImportPl, &QPushButton::clicked, this, &GoodsEditor::btnImportPlClick);
    connect(dbgPl, &DataGrid::rowDoubleClicked, this, [this] { btnModiPlClick(); });
    // textEdited is emitted for typing but not for setText(), so code can change the search box
    // without opening the pick panel.
    connect(edtPlKey, &QLineEdit::textEdited, this, &GoodsEditor::filterPick);
}

void GoodsEditor::buildPanels()
{
    // --- class panel ------------------------------------------------------------------------------
    pnlClass = new QFrame(this);
    pnlClass->setObjectName(QStringLiteral("pnlClass"));
    pnlClass->setFrameShape(QFrame::StyledPanel);
    pnlClass->setFrameShadow(QFrame::Raised);
    pnlClass->setAutoFillBackground(true);
    pnlClass->setStyleSheet(QStringLiteral("#pnlClass{background:#f4f6fa;border:1px solid #7a8aa6;}"));
    tvClass = new GoodsClassTree(pnlClass);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHighlightCurrent(true);
    tvClass->setRenameEnabled(true);
    // A double-click chooses a class here; renaming starts from the menu only.
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    btnClassOK = button(pnlClass, "btnClassOK", QStringLiteral("确认"));
    btnClassExit = button(pnlClass, "btnClassExit", QStringLiteral("退出"));
    btnClassMenu = button(pnlClass, "btnClassMenu", QStringLiteral("操作"));
    m_classMenu = new QMenu(this);
    m_classMenu->setObjectName(QStringLiteral("classMenu"));
    actAddClass = m_classMenu->addAction(QStringLiteral("创建类别(&X)"));
    actDelClass = m_classMenu->addAction(QStringLiteral("删除类别(&Z)"));
    actRenameClass = m_classMenu->addAction(QStringLiteral("重命名(&Y)"));
    actAddClass->setObjectName(QStringLiteral("actAddClass"));
    actDelClass->setObjectName(QStringLiteral("actDelClass"));
    actRenameClass->setObjectName(QStringLiteral("actRenameClass"));
    btnClassMenu->setMenu(m_classMenu);
    auto *cb = new QHBoxLayout;
    cb->addWidget(btnClassMenu);
    cb->addStretch();
    cb->addWidget(btnClassOK);
    cb->addWidget(btnClassExit);
    auto *cv = new QVBoxLayout(pnlClass);
    cv->setContentsMargins(6, 6, 6, 6);
    cv->addWidget(tvClass, 1);
    cv->addLayout(cb);
    pnlClass->hide();
    connect(btnClassOK, &QPushButton::clicked, this, &GoodsEditor::btnClassOKClick);
    connect(btnClassExit, &QPushButton::clicked, this, &GoodsEditor::btnClassExitClick);
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, [this] { btnClassOKClick(); });
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_classMenu->popup(tvClass->viewport()->mapToGlobal(pos)); });
    // The button and the right-click share one menu, so its actions are enabled or disabled at the
    // moment it opens, whichever way that happens.
    connect(m_classMenu, &QMenu::aboutToShow, this, &GoodsEditor::updateClassMenu);
    connect(actAddClass, &QAction::triggered, this, &GoodsEditor::btnAddClassClick);
    connect(actDelClass, &QAction::triggered, this, &GoodsEditor::btnDelClassClick);
    connect(actRenameClass, &QAction::triggered, this, &GoodsEditor::btnRenameClassClick);
    // The tree is reloaded whatever renameClass() did, so it shows the stored names and not merely
    // the edited text. Reloading replaces the items, hence the selection is restored by key.
    connect(tvClass, &GoodsClassTree::classRenamed, this, [this](int key, const QString &name) {
        m_classLogic.renameClass(key, name);
        tvClass->reload();
        tvClass->selectKey(key);
    });

    // --- pick panel ---------------------------------------------------------------------------------
    pnlPick = new QFrame(this);
    pnlPick->setObjectName(QStringLiteral("pnlPick"));
    pnlPick->setFrameShape(QFrame::StyledPanel);
    pnlPick->setFrameShadow(QFrame::Raised);
    pnlPick->setAutoFillBackground(true);
    pnlPick->setStyleSheet(QStringLiteral("#pnlPick{background:#f4f6fa;border:1px solid #7a8aa6;}"));
    lblPick = new QLabel(pnlPick);
    lblPick->setObjectName(QStringLiteral("lblPick"));
    lblPick->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f3a68;"));
    dbgPick = new DataGrid(pnlPick);
    dbgPick->setObjectName(QStringLiteral("dbgPick"));
    dbgPick->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    dbgPick->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    dbgPick->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgPick->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    dbgPick->setColumnAutoWidth(true);
    btnPickOK = button(pnlPick, "btnPickOK", QStringLiteral("确定(F5)"));
    btnPickExit = button(pnlPick, "btnPickExit", QStringLiteral("退出(Esc)"));
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(btnPickOK);
    pb->addWidget(btnPickExit);
    auto *pv = new QVBoxLayout(pnlPick);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->addWidget(lblPick);
    pv->addWidget(dbgPick, 1);
    pv->addLayout(pb);
    pnlPick->hide();
    connect(btnPickOK, &QPushButton::clicked, this, &GoodsEditor::btnPickOKClick);
    connect(btnPickExit, &QPushButton::clicked, this, &GoodsEditor::btnPickExitClick);
    connect(dbgPick, &DataGrid::rowDoubleClicked, this, [this] { btnPickOKClick(); });
}

// The class panel hangs 2 pixels below the class box and the pick panel is centred. In a dialog of
// 900 by 600 the pick panel is 620 by 340 at (140, 130). If the class box ends at y = 70, the
// class panel is 360 high; in a dialog only 300 high it shrinks to 300 - 70 - 8 = 222, which
// leaves 6 pixels beneath it.
void GoodsEditor::placePanels()
{
    const QPoint at = edtLb->mapTo(this, QPoint(0, edtLb->height()));
    pnlClass->setGeometry(at.x(), at.y() + 2, 300, qMin(360, height() - at.y() - 8));
    const int w = qMin(620, width() - 24);
    const int h = qMin(340, height() - 24);
    pnlPick->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void GoodsEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The form layout must have its new size first, because the class panel takes its position
    // from edtLb. The call is made even with both panels hidden, which costs little and keeps them
    // in place.
    placePanels();
}

bool GoodsEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtLb && event->type() == QEvent::MouseButtonPress)
        btnClassClick();
    // The press is passed on after the panel opens, so the line edit still handles it in its usual
    // way.
    return QDialog::eventFilter(watched, event);
}

bool GoodsEditor::panelsOpen() const { return pnlClass->isVisible() || pnlPick->isVisible(); }

// Esc and the window's close box both arrive here in a QDialog. With the pick panel open they
// close just that panel and the editor stays; a second one closes the editor. An open class panel
// does not hold the editor back, since done() hides it.
void GoodsEditor::reject()
{
    if (pnlPick->isVisible()) {
        btnPickExitClick();
        return;
    }
    QDialog::reject();
}

// Accepting and rejecting both end here, so the clean-up does not depend on how the editor was
// left. The dialog object can be shown again afterwards, and a picture source or grid rows kept
// from the last goods would then belong to the wrong record.
void GoodsEditor::done(int result)
{
    pnlClass->hide();
    pnlPick->hide();
    // A photo that was not stored with a save goes with the editor.
    pictures::dropScratch();
    m_picSource.clear();
    m_picFromCamera = false;
    dbgPick->clearData();
    dbgPl->clearData();
    ctx().gSeleKey.clear();
    ctx().gSubTag.clear();
    QDialog::done(result);
}

// --- set-up helpers ------------------------------------------------------------------------------------

bool GoodsEditor::loadClassTree()
{
    tvClass->reload();
    return tvClass->topLevelItemCount() > 0;
}

// Prefers the first class under the root because takeClass() refuses the root itself. With a bare
// root the root is selected, which still allows a first class to be created beneath it; with an
// empty tree nothing happens.
void GoodsEditor::positionClassTree()
{
    QTreeWidgetItem *root = tvClass->rootNode();
    if (!root)
        return;
    QTreeWidgetItem *second = root->childCount() > 0 ? root->child(0) : nullptr;
    tvClass->setCurrentItem(second ? second : root);
}

void GoodsEditor::fillLists()
{
    fillComboItems(comHjxx, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("id"));
    fillComboItems(comColor, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("id desc"));
    // kNewUnitItem is passed along for the unit list only; unitActivated() recognises that entry
    // by its text and opens the unit window.
    fillComboItems(ComDw, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("id desc"), false,
                   kNewUnitItem);
    // For an editable list the index and the visible text are separate things. Both are reset so
    // that neither a stored entry nor leftover typing appears as the colour or shelf of the goods.
    comHjxx->setCurrentIndex(-1);
    comHjxx->setEditText(QString());
    comColor->setCurrentIndex(-1);
    comColor->setEditText(QString());
}

// Hides the field groups that the settings switch off or that do not suit the mode, then applies
// the number formats. Hidden fields keep their values, and input() reads them all the same.
void GoodsEditor::applyVisibility()
{
    const bool colours = ctx().isNotOff(QStringLiteral("cs_ys"));
    const bool shelves = ctx().isNotOff(QStringLiteral("cs_huojia"));
    const bool origin = ctx().isNotOff(QStringLiteral("cs_chandi"));
    for (QWidget *w : std::as_const(m_colourWidgets))
        w->setVisible(colours);
    for (QWidget *w : std::as_const(m_shelfWidgets))
        w->setVisible(shelves);
    for (QWidget *w : std::as_const(m_originWidgets))
        w->setVisible(origin);
    for (QWidget *w : std::as_const(m_levelWidgets))
        w->setVisible(ctx().gradedPrices());
    // Opening stock and its warehouse need both conditions: the editor is adding, and gAddMode is
    // not "cgjh". The average and total cost below depend on the mode alone.
    for (QWidget *w : std::as_const(m_openingWidgets))
        w->setVisible(m_mode == Mode::Add && ctx().gAddMode != QLatin1String("cgjh"));
    for (QWidget *w : std::as_const(m_costWidgets))
        w->setVisible(m_mode == Mode::Add);
    for (CurrencyEdit *e : {edtJj, edtSj, edtPjjj, edtJjgj, edtCbze, edtSj1, edtSj2, edtSj3, edtSj4, edtSj5})
        setJeEditFormat(e);
    setSlEditFormat(edtQckc);
}

// Loads a stored commission into the form. Kinds outside 0 to 3 are clamped, so 7 becomes 3 and -1
// becomes 0. With kind 0 the value is ignored and the amount stays 0.
void GoodsEditor::setCommissionKind(int kind, double value)
{
    // With the signal blocked, the explicit call below runs commissionChanged() exactly once, even
    // if the index was already right and Qt would have emitted nothing.
    const QSignalBlocker block(comTclb);
    comTclb->setCurrentIndex(qBound(0, kind, 3));
    commissionChanged(comTclb->currentIndex());
    // This has to follow commissionChanged(), which sets the amount to 0 and would wipe out a
    // value entered earlier.
    if (comTclb->currentIndex() != 0)
        edtTc->setValue(value);
}

// Kind 0 has no commission, kind 1 is an amount in 元 for each piece, and the remaining kinds are
// percentages. The amount is cleared on each change because a number entered as money would mean
// something else as a percentage: 5 元 is not 5 %.
void GoodsEditor::commissionChanged(int kind)
{
    edtTc->setValue(0);
    edtTc->setEnabled(kind != 0);
    lblTcUnit->setVisible(kind != 0);
    if (kind == 0) {
        lblTc->setText(QStringLiteral("提成金额："));
    } else if (kind == 1) {
        lblTc->setText(QStringLiteral("每件提成："));
        lblTcUnit->setText(QStringLiteral("元"));
    } else {
        lblTc->setText(QStringLiteral("提成比例："));
        lblTcUnit->setText(QStringLiteral("%"));
    }
}

// Keeps opening stock, average cost and total in step. A changed total yields a new average; any
// other trigger recomputes the total from stock and average. With stock 4 and average 2.5 the
// total becomes 10, and changing the total to 12 makes the average 3.
void GoodsEditor::costChanged(bool fromTotal)
{
    if (m_costBusy)
        return;
    // setValue() below can raise valueChanged again and lead back here. With stock 3, total 10 and
    // two decimals the average becomes 3.33; without the flag that would recompute the total as
    // 9.99 and overwrite what was typed.
    m_costBusy = true;
    const double stock = edtQckc->value();
    if (fromTotal) {
        const double total = edtCbze->value();
        // Zero stock would mean dividing by zero, and a zero total would erase the average. In
        // both cases the average is left as it was.
        if (total != 0 && stock != 0)
            edtPjjj->setValue(roundToDecimals(total / stock, ctx().xsws()));
    } else {
        edtCbze->setValue(roundToDecimals(stock * edtPjjj->value(), ctx().xsws()));
    }
    m_costBusy = false;
}

// Copies the form as it stands, without trimming or checking. The class number and key come from
// the members set by takeClass(), because the class box holds nothing but the name.
GoodsInput GoodsEditor::input() const
{
    GoodsInput in;
    in.className = edtLb->text();
    in.classSn = m_classSn;
    in.classCid = m_classKey;
    in.code = edtSpbh->text();
    in.name = edtSpmc->text();
    in.spec = edtGgxh->text();
    // Without a selected entry the unit is passed as an empty string.
    in.unit = ComDw->currentIndex() >= 0 ? ComDw->currentText() : QString();
    in.colour = comColor->currentText();
    in.shelf = comHjxx->currentText();
    in.origin = edtCd->text();
    in.remark = edtBz->text();
    in.barcode = edtTxm->text();
    in.purchasePrice = edtJj->value();
    in.averageCost = edtPjjj->value();
    in.totalCost = edtCbze->value();
    in.openingStock = edtQckc->value();
    in.openingWarehouse = comCk->currentCode();
    in.minStock = edtZdkc->text().toInt();
    in.salePrice = edtSj->value();
    // The order is the meaning here: position 0 is the first wholesale level and position 4 the
    // fifth.
    in.levelPrices = {edtSj1->value(), edtSj2->value(), edtSj3->value(), edtSj4->value(), edtSj5->value()};
    in.pieceRate = edtJjgj->value();
    in.commissionKind = comTclb->currentIndex();
    in.commission = edtTc->value();
    in.composite = chkPl->isChecked();
    in.gift = chkZp->isChecked();
    in.warnSameName = chkCmtx->isChecked();
    return in;
}

// --- class panel -------------------------------------------------------------------------------------------

void GoodsEditor::btnClassClick()
{
    // When adding, an empty tree leads to a message instead of a panel with nothing to choose. In
    // the other mode the panel opens regardless.
    if (m_mode == Mode::Add && tvClass->topLevelItemCount() == 0) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
    pnlPick->hide();
    // Placed before it is shown so that it does not appear in an old position first, and raised
    // because sibling widgets may lie above it.
    placePanels();
    pnlClass->show();
    pnlClass->raise();
    tvClass->setFocus();
}

// Takes over name, number and key together so that the three describe the same class. An empty row
// or the root, recognised by a gc_pid of 0, returns false and leaves the earlier choice untouched.
bool GoodsEditor::takeClass(const QVariantMap &row)
{
    if (row.isEmpty() || row.value(QStringLiteral("gc_pid")).toInt() == 0)
        return false;
    edtLb->setText(row.value(QStringLiteral("gc_name")).toString());
    m_classSn = row.value(QStringLiteral("gc_sn")).toString();
    m_classKey = row.value(QStringLiteral("gc_cid")).toInt();
    return true;
}

void GoodsEditor::btnClassOKClick()
{
    if (!takeClass(tvClass->currentClass()))
        return;  // the root cannot be chosen: the panel stays
    // classChosen() runs once the class box and both class members hold the new class, so it can
    // rely on them.
    classChosen();
    pnlClass->hide();
}

void GoodsEditor::btnClassExitClick() { pnlClass->hide(); }

void GoodsEditor::updateClassMenu()
{
    const QVariantMap c = tvClass->currentClass();
    // An empty map also gives 0 here and so looks like the root, which is why the lines below test
    // isEmpty() separately. Only adding is allowed on the root; the class with gc_cid 2 can be
    // renamed but not deleted from this menu.
    const bool isRoot = c.value(QStringLiteral("gc_pid")).toInt() == 0;
    actAddClass->setEnabled(!c.isEmpty());
    actRenameClass->setEnabled(!c.isEmpty() && !isRoot);
    actDelClass->setEnabled(!c.isEmpty() && !isRoot && c.value(QStringLiteral("gc_cid")).toInt() != 2);
}

void GoodsEditor::btnAddClassClick()
{
    const int parent = tvClass->currentKey();
    if (parent < 0)
        return;
    const GoodsClass created = m_classLogic.createClass(parent);
    if (!created.exists())
        return;
    // The new class has no tree item until the reload, so the order is reload, select by key, then
    // edit. The in-place edit lets the user replace the initial name at once, and the result
    // arrives through classRenamed.
    tvClass->reload();
    tvClass->selectKey(created.key);
    if (QTreeWidgetItem *item = tvClass->currentItem())
        tvClass->editItem(item, 0);
}

void GoodsEditor::btnDelClassClick()
{
    const int key = tvClass->currentKey();
    // If nothing was deleted, the tree and its selection stay as they are. After a deletion the
    // selected item is gone, so a new starting point is chosen.
    if (key < 0 || !m_classLogic.deleteClass(key))
        return;
    tvClass->reload();
    positionClassTree();
}

void GoodsEditor::btnRenameClassClick()
{
    QTreeWidgetItem *item = tvClass->currentItem();
    if (item && GoodsClassTree::classOf(item).value(QStringLiteral("gc_pid")).toInt() != 0)
        tvClass->editItem(item, 0);
}

// --- unit, colour, shelf -------------------------------------------------------------------------------------

void GoodsEditor::openCodeList(QDialog *window, QComboBox *list)
{
    if (list->isEditable())
        list->setEditText(QString());
    list->setCurrentIndex(-1);
    // The caller tag is set just for the time the window runs. It matches the tag under which the
    // constructor registered the lists, so the two must change together.
    ctx().gListCaller = listTag();
    runDialog(window);
    ctx().gListCaller.clear();
}

void GoodsEditor::unitActivated(int index)
{
    if (ComDw->itemText(index) != kNewUnitItem)
        return;
    // Created once and then kept as a child of the editor, so later calls reuse it and Qt deletes
    // it with the editor. The colour, shelf, line, import and camera windows follow the same
    // pattern.
    if (!m_units)
        m_units = new TF_Dwgl(this);
    openCodeList(m_units, ComDw);
}

void GoodsEditor::btnColorClick()
{
    if (!m_colours)
        m_colours = new TF_Color(this);
    openCodeList(m_colours, comColor);
}

void GoodsEditor::btnHjxxClick()
{
    if (!m_shelves)
        m_shelves = new TF_HJxx(this);
    openCodeList(m_shelves, comHjxx);
}

// --- material list ----------------------------------------------------------------------------------------------

void GoodsEditor::reloadMaterials()
{
    const ListQuery q = PlxxLogic::linesQuery(productKey(), operatorsOnly());
    dbgPl->setQuery(q.sql, q.binds);
}

void GoodsEditor::compositeToggled(bool on)
{
    if (grpPl->isVisible() == on)
        return;
    const int before = height();
    grpPl->setVisible(on);
    if (!on)
        pnlPick->hide();
    // Before the editor is on screen only the panel's visibility changes, as there is no shown
    // size to correct yet.
    if (isVisible()) {
        // The window grows for the panel and shrinks again without it.
        layout()->activate();
        // Activating the layout first brings its size hints up to date. A window 500 high grows to
        // at least 780 when the panel appears; without the panel it goes back to the minimum
        // height, and the width is kept either way.
        resize(width(), on ? qMax(height(), before + 280) : minimumSizeHint().height());
    }
}

// Opens the shared panel for one of its two purposes. m_pickMode is stored because the confirm
// button and F5 later have nothing else to tell them what a chosen row means.
void GoodsEditor::openPickPanel(PickMode mode)
{
    m_pickMode = mode;
    lblPick->setText(mode == PickMode::Component ? QStringLiteral("选择配料（双击或按“确定(F5)”添加）")
                                                 : QStringLiteral("选择成品（复制它的配料）"));
    const ListQuery q = mode == PickMode::Component ? PlxxLogic::componentPickQuery(productKey(), operatorsOnly())
                                                    : PlxxLogic::compositePickQuery(productKey());
    // A filter left from an earlier search would hide rows of the new query, so it goes before the
    // query is set.
    dbgPick->clearFilter();
    dbgPick->setQuery(q.sql, q.binds);
    pnlClass->hide();
    placePanels();
    pnlPick->show();
    pnlPick->raise();
    // Selecting the first row lets F5 confirm at once, since btnPickOKClick() does nothing without
    // a current row.
    if (!dbgPick->isEmpty())
        dbgPick->setCurrentRow(0);
}

// The first typed character opens the panel and later ones narrow it. The panel has to be opened
// before the filter is set because openPickPanel() clears the filter. Blank text shows all rows
// again; other text is looked for in name, g_jm and code.
void GoodsEditor::filterPick(const QString &text)
{
    if (!pnlPick->isVisible())
        openPickPanel(m_pickMode);
    const QString key = text.trimmed();
    if (key.isEmpty())
        dbgPick->clearFilter();
    else
        dbgPick->setFilter(GridFilter::containsAny(
            {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")}, key));
    // The filter may have removed the row that was current, so the first match is selected. Focus
    // then returns to the search box so that typing can go on without a click.
    if (!dbgPick->isEmpty())
        dbgPick->setCurrentRow(0);
    edtPlKey->setFocus();
}

void GoodsEditor::btnAddPlClick() { openPickPanel(PickMode::Component); }

void GoodsEditor::btnCopyPlClick() { openPickPanel(PickMode::CopyList); }

// Acts on the current row according to m_pickMode: either the whole material list of that product
// is copied, or the line dialog opens to add the one component. An empty grid or no current row
// leaves the panel open.
void GoodsEditor::btnPickOKClick()
{
    if (dbgPick->isEmpty() || dbgPick->currentRow() < 0)
        return;
    const QString code = dbgPick->currentText(QStringLiteral("g_sn"));
    pnlPick->hide();
    if (m_pickMode == PickMode::CopyList) {
        PlxxLogic::copyFrom(productKey(), code, operatorsOnly());
        // Copying is a one-time purpose. Going back to Component makes the next text typed in the
        // search box look for components again.
        m_pickMode = PickMode::Component;
        reloadMaterials();
        return;
    }
    // A new line has no id yet, so 0 is passed; btnModiPlClick() passes the id of the existing
    // row.
    openLineDialog(QStringLiteral("add"), code, 0);
}

void GoodsEditor::btnPickExitClick()
{
    // Leaving the panel also ends a copy that was started, for the same reason as after a
    // completed one.
    pnlPick->hide();
    m_pickMode = PickMode::Component;
}

void GoodsEditor::openLineDialog(const QString &mode, const QString &component, qint64 lineId)
{
    if (!m_lineDialog)
        m_lineDialog = new TF_Spxxgl_Sele(this);
    // Mode and component code reach the dialog through ctx(), so both must be set before
    // runDialog() and cleared afterwards, or a later window could read them. The list is reloaded
    // even when the dialog was cancelled.
    ctx().gSeleMode = mode;
    ctx().gSeleKey = component;
    m_lineDialog->setLineId(lineId);
    runDialog(m_lineDialog);
    ctx().gSeleMode.clear();
    ctx().gSeleKey.clear();
    reloadMaterials();
}

void GoodsEditor::btnModiPlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    openLineDialog(QStringLiteral("modi"), dbgPl->currentText(QStringLiteral("pl_gsn")),
                   dbgPl->currentValue(QStringLiteral("id")).toLongLong());
}

void GoodsEditor::btnDelePlClick()
{
    if (dbgPl->isEmpty() || dbgPl->currentRow() < 0)
        return;
    // The list is read again only when deleteLine() reports success.
    if (m_plxx.deleteLine(dbgPl->currentValue(QStringLiteral("id")).toLongLong()))
        reloadMaterials();
}

void GoodsEditor::btnImportPlClick()
{
    if (!m_import)
        m_import = new TF_Spxxgl_PlImport(this);
    runDialog(m_import);
    reloadMaterials();
}

// --- picture ------------------------------------------------------------------------------------------------------

void GoodsEditor::showPicture(const QImage &image)
{
    m_image = image;
    showImage(imgPic, m_image);
}

// Empties what is shown but leaves m_picSource alone. forgetPendingPicture() is the counterpart:
// it drops the source and leaves the displayed image.
void GoodsEditor::clearPicture()
{
    m_image = {};
    imgPic->clear();
    edtPic->clear();
}

// Gives up a picture that was chosen but not stored. The scratch photo is dropped only if the
// camera made it; a browsed file belongs to the user and stays on disk.
void GoodsEditor::forgetPendingPicture()
{
    if (m_picFromCamera)
        pictures::dropScratch();
    m_picSource.clear();
    m_picFromCamera = false;
    edtPic->clear();
}

void GoodsEditor::runCamera()
{
    if (!m_camera)
        m_camera = new TF_Spxxgl_Pic(this);
    ctx().gPicName = pictures::scratchName();
    // Cleared beforehand so that a path left from an earlier call cannot pass for a new photo. The
    // result is copied into a local before the shared fields are emptied again.
    ctx().gHandBack.clear();
    runDialog(m_camera);
    const QString handed = ctx().gHandBack;
    ctx().gPicName.clear();
    ctx().gHandBack.clear();
    if (handed.isEmpty() || !QFileInfo::exists(handed))
        return;  // no photo: what the image showed stays
    m_picSource = handed;
    // This flag lets forgetPendingPicture() know that the source is a scratch photo. The path box
    // is emptied because it shows browsed files, not scratch names.
    m_picFromCamera = true;
    edtPic->clear();
    showPicture(pictures::loadImage(handed));
}

void GoodsEditor::btnCameraClick()
{
    // The main part of the button asks for a goods code first; the menu entry goes straight to the
    // camera through btnPhotoClick().
    if (edtSpbh->text().trimmed().isEmpty()) {
        prompt().information(kChooseGoodsClassText);
        return;
    }
    runCamera();
}

void GoodsEditor::btnPhotoClick() { runCamera(); }

void GoodsEditor::btnBrowseClick()
{
    const QString path = chooseGoodsFile(this, QStringLiteral("选择商品图片"), kPictureFileFilter, false);
    if (path.isEmpty())
        return;
    // The check comes before the pending picture is forgotten, so choosing an unsuitable file or
    // cancelling leaves an earlier photo or file in place.
    if (!pictures::canStore(path)) {
        prompt().information(kGoodsPictureUnreadableText);
        return;
    }
    // This must come before the new source is stored, because it clears m_picSource and edtPic and
    // uses the old m_picFromCamera to decide whether a scratch photo has to go.
    forgetPendingPicture();
    m_picSource = path;
    m_picFromCamera = false;
    edtPic->setText(path);
    showPicture(pictures::loadImage(path));
}

} // namespace jxc::masterdata
