#include "masterdata/goods/goodseditor.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "masterdata/lists/codelist.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/handback.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "masterdata/goods/picture.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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

QComboBox *combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLabel *caption(QWidget *parent, const QString &text) { return new FormCaption(text, kCaptionWidth, parent); }

} // namespace

GoodsEditor::GoodsEditor(Mode mode, const QString &objectName, const QString &caption_, QWidget *parent)
    : GoodsForm({.classPanelMinHeight = 0,
                 .materialMinHeight = 140,
                 .searchMinWidth = 0,
                 .searchButtonJoined = true,
                 .materialGrowth = 240},
                parent),
      m_mode(mode)
{
    setObjectName(objectName);
    setWindowTitle(caption_);
    buildForm();
    buildPanels([](DataGrid *grid) {
        grid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
        grid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
        grid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        grid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    });
    registerLists(listTag());
    enterMovesFocus(this);
}

QString GoodsEditor::listTag() const { return m_mode == Mode::Add ? kTagGoodsAdd : kTagGoodsModi; }

void GoodsEditor::buildForm()
{
    grpInfo = new QGroupBox(QStringLiteral("商品信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));

    QWidget *classBox = buildClassBox(grpInfo);
    edtSpbh = formEdit(grpInfo, "edtSpbh", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sn")));
    edtSpbh->setValidator(new TypedLimitValidator(edtSpbh, 20));
    edtSpmc = formEdit(grpInfo, "edtSpmc", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_name"), 50));
    edtGgxh = formEdit(grpInfo, "edtGgxh", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("gg_name"), 60));
    ComDw = combo(grpInfo, "ComDw", false);
    comColor = combo(grpInfo, "comColor", true);
    comColor->lineEdit()->setMaxLength(inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("color_name")));
    btnColor = sideButton(grpInfo, "btnColor");
    comHjxx = combo(grpInfo, "comHjxx", true);
    comHjxx->lineEdit()->setMaxLength(inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("hj_name")));
    btnHjxx = sideButton(grpInfo, "btnHjxx");
    edtCd = formEdit(grpInfo, "edtCd", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sccs"), 60));
    edtBz = formEdit(grpInfo, "edtBz", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_bz"), 100));
    edtTxm = formEdit(grpInfo, "edtTxm", inputLimit(QStringLiteral("jxc_goods"), QStringLiteral("g_sptm"), 64));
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
    edtZdkc = formEdit(grpInfo, "edtZdkc", 6);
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

    FieldGrid grid(grpInfo, 90, kCaptionWidth);
    QGridLayout *form = grid.layout();
    grid.put(0, 0, QStringLiteral("所属类别："), classBox);
    grid.put(0, 1, QStringLiteral("商品编号："), edtSpbh);
    grid.put(0, 2, QStringLiteral("商品名称："), edtSpmc);
    grid.put(1, 0, QStringLiteral("规格型号："), edtGgxh);
    grid.put(1, 1, QStringLiteral("单        位："), ComDw);
    QWidget *colourBox = withButton(grpInfo, comColor, btnColor);
    m_colourWidgets << grid.put(1, 2, QStringLiteral("商品颜色："), colourBox) << colourBox;
    QWidget *shelfBox = withButton(grpInfo, comHjxx, btnHjxx);
    m_shelfWidgets << grid.put(2, 0, QStringLiteral("所在货架："), shelfBox) << shelfBox;
    m_originWidgets << grid.put(2, 1, QStringLiteral("产品产地："), edtCd) << edtCd;
    grid.put(2, 2, QStringLiteral("商品条码："), edtTxm);
    grid.put(3, 0, QStringLiteral("预设进价："), edtJj);
    grid.put(3, 1, QStringLiteral("预设售价："), edtSj);
    grid.put(3, 2, QStringLiteral("库存下限："), edtZdkc);
    grid.put(4, 0, QStringLiteral("计件工价："), edtJjgj);
    grid.put(4, 1, QStringLiteral("提成方式："), comTclb);
    QWidget *tcBox = withButton(grpInfo, edtTc, lblTcUnit);
    form->addWidget(lblTc, 4, 4);
    tcBox->setMinimumWidth(130);
    form->addWidget(tcBox, 4, 5);
    const QList<QPair<QString, CurrencyEdit *>> levels{{QStringLiteral("一级批发价："), edtSj1},
                                                       {QStringLiteral("二级批发价："), edtSj2},
                                                       {QStringLiteral("三级批发价："), edtSj3},
                                                       {QStringLiteral("四级批发价："), edtSj4},
                                                       {QStringLiteral("五级批发价："), edtSj5}};
    for (int i = 0; i < levels.size(); ++i)
        m_levelWidgets << grid.put(5 + i / 3, i % 3, levels.at(i).first, levels.at(i).second) << levels.at(i).second;
    m_costWidgets << grid.put(7, 0, QStringLiteral("商品均价："), edtPjjj) << edtPjjj;
    m_costWidgets << grid.put(7, 1, QStringLiteral("成本总额："), edtCbze) << edtCbze;
    m_openingWidgets << grid.put(7, 2, QStringLiteral("期初库存："), edtQckc) << edtQckc;
    m_openingWidgets << grid.put(8, 0, QStringLiteral("期初仓库："), comCk) << comCk;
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
    edtPic = formEdit(picBox, "edtPic", 100);
    edtPic->setReadOnly(true);
    btnPic = new QToolButton(picBox);
    btnPic->setObjectName(QStringLiteral("btnPic"));
    btnPic->setText(QStringLiteral("操作"));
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
    buildMaterialPanel([](DataGrid *grid) {
        GridColumn *first = grid->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 100);
        first->setFooterCount(QStringLiteral("记录数："));
        grid->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 170);
        grid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        grid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
        GridColumn *qty = grid->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70);
        setSlColumnFormat(qty);
        grid->addColumn(QStringLiteral("ck_name"), QStringLiteral("所在仓库"), 100);
    });

    buildSaveButtons();
    auto *buttons = dialogButtonRow({btnSave, btnExit});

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

    connect(ComDw, &QComboBox::activated, this, &GoodsEditor::unitActivated);
    connect(btnColor, &QPushButton::clicked, this, &GoodsEditor::btnColorClick);
    connect(btnHjxx, &QPushButton::clicked, this, &GoodsEditor::btnHjxxClick);
    connect(comTclb, &QComboBox::currentIndexChanged, this, &GoodsEditor::commissionChanged);
    for (CurrencyEdit *e : {edtQckc, edtPjjj, edtJjgj})
        connect(e, &CurrencyEdit::valueChanged, this, [this] { costChanged(false); });
    connect(edtCbze, &CurrencyEdit::valueChanged, this, [this] { costChanged(true); });
    connect(chkPl, &QCheckBox::toggled, this, &GoodsEditor::compositeToggled);
    connect(btnPic, &QToolButton::clicked, this, &GoodsEditor::btnCameraClick);
}

// --- set-up helpers ------------------------------------------------------------------------------------

bool GoodsEditor::loadClassTree()
{
    tvClass->reload();
    return tvClass->topLevelItemCount() > 0;
}

void GoodsEditor::fillLists()
{
    fillComboItems(comHjxx, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("id"));
    fillComboItems(comColor, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("id desc"));
    fillComboItems(ComDw, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("id desc"), false,
                   kNewUnitItem);
    comHjxx->setCurrentIndex(-1);
    comHjxx->setEditText(QString());
    comColor->setCurrentIndex(-1);
    comColor->setEditText(QString());
}

void GoodsEditor::applyVisibility()
{
    showOptionalFields();
    for (QWidget *w : std::as_const(m_levelWidgets))
        w->setVisible(ctx().gradedPrices());
    for (QWidget *w : std::as_const(m_openingWidgets))
        w->setVisible(m_mode == Mode::Add && ctx().gAddMode != QLatin1String("cgjh"));
    for (QWidget *w : std::as_const(m_costWidgets))
        w->setVisible(m_mode == Mode::Add);
    for (CurrencyEdit *e : {edtJj, edtSj, edtPjjj, edtJjgj, edtCbze, edtSj1, edtSj2, edtSj3, edtSj4, edtSj5})
        setJeEditFormat(e);
    setSlEditFormat(edtQckc);
}

void GoodsEditor::setCommissionKind(int kind, double value)
{
    const QSignalBlocker block(comTclb);
    comTclb->setCurrentIndex(qBound(0, kind, 3));
    commissionChanged(comTclb->currentIndex());
    if (comTclb->currentIndex() != 0)
        edtTc->setValue(value);
}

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

GoodsInput GoodsEditor::input() const
{
    GoodsInput in = sharedInput();
    in.unit = ComDw->currentIndex() >= 0 ? ComDw->currentText() : QString();
    in.colour = comColor->currentText();
    in.shelf = comHjxx->currentText();
    in.barcode = edtTxm->text();
    in.openingWarehouse = comCk->currentCode();
    in.levelPrices = {edtSj1->value(), edtSj2->value(), edtSj3->value(), edtSj4->value(), edtSj5->value()};
    in.pieceRate = edtJjgj->value();
    in.commissionKind = comTclb->currentIndex();
    in.commission = edtTc->value();
    in.warnSameName = chkCmtx->isChecked();
    return in;
}

// --- unit, colour, shelf -------------------------------------------------------------------------------------

void GoodsEditor::openCodeList(QDialog *window, QComboBox *list)
{
    if (list->isEditable())
        list->setEditText(QString());
    list->setCurrentIndex(-1);
    ctx().gListCaller = listTag();
    runDialog(window);
    ctx().gListCaller.clear();
}

void GoodsEditor::unitActivated(int index)
{
    if (ComDw->itemText(index) != kNewUnitItem)
        return;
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

ListQuery GoodsEditor::materialLines() const { return PlxxLogic::linesQuery(productKey(), operatorsOnly()); }

ListQuery GoodsEditor::componentChoices() const
{
    return PlxxLogic::componentPickQuery(productKey(), operatorsOnly());
}

ListQuery GoodsEditor::compositeChoices() const { return PlxxLogic::compositePickQuery(productKey()); }

void GoodsEditor::copyMaterialsFrom(const QString &sourceProduct)
{
    PlxxLogic::copyFrom(productKey(), sourceProduct, operatorsOnly());
}

// --- picture ------------------------------------------------------------------------------------------------------

void GoodsEditor::showPicture(const QImage &image)
{
    m_image = image;
    showImage(imgPic, m_image);
}

void GoodsEditor::clearPicture()
{
    m_image = {};
    imgPic->clear();
    edtPic->clear();
}

void GoodsEditor::forgetPendingPicture()
{
    if (m_picFromCamera)
        pictures::dropScratch();
    m_picSource.clear();
    m_picFromCamera = false;
    edtPic->clear();
}

void GoodsEditor::discardPicture()
{
    // A photo that was not stored with a save goes with the editor.
    pictures::dropScratch();
    m_picSource.clear();
    m_picFromCamera = false;
}

void GoodsEditor::runCamera()
{
    const QString handed = takePhoto();
    if (handed.isEmpty())
        return;  // no photo: what the image showed stays
    m_picSource = handed;
    m_picFromCamera = true;
    edtPic->clear();
    showPicture(pictures::loadImage(handed));
}

void GoodsEditor::btnCameraClick()
{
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
    if (!pictures::canStore(path)) {
        prompt().information(kGoodsPictureUnreadableText);
        return;
    }
    forgetPendingPicture();
    m_picSource = path;
    m_picFromCamera = false;
    edtPic->setText(path);
    showPicture(pictures::loadImage(path));
}

} // namespace jxc::masterdata
