/*
 * Builds the form that edits whatever is selected in a ReportDesigner: the report itself, one band
 * or one object, with a plain hint for a multiple selection. rebuild() discards the current page,
 * records the selected item in m_item and asks one of the build functions for a new page filled
 * from the designer's data. Editors never write to the report directly; their handlers wrap the
 * new value in a small function and pass it through commitReport(), commitBand() or commitObject()
 * to the designer. m_editing is set while such a commit runs, so that a refresh() arriving in the
 * middle does not replace the editor in use. Handlers whose change affects other editors on the
 * page therefore call rebuild() themselves afterwards.
 */
#include "report/designer_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace jxc::report {

namespace {

// The separator keeps pairs apart that would otherwise run together: band 1, object 23 gives
// "1:23", while band 12, object 3 gives "12:3".
QString itemKey(const DesignItem &item) { return QStringLiteral("%1:%2").arg(item.band).arg(item.object); }

// The range is set before the value because QDoubleSpinBox clamps on setValue(): a band height of
// 0 opened with a minimum of 1 is displayed as 1.00. Callers connect to the returned box
// afterwards, so neither the clamping nor the initial fill is committed to the report.
QDoubleSpinBox *mmSpin(QWidget *parent, const char *name, double value, double min = 0, double max = 2000)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(2);
    s->setRange(min, max);
    s->setSingleStep(0.5);
    // Without this, typing 12.5 would emit valueChanged for the intermediate numbers too, and each
    // would become an edit of the report. Now typed input is reported once, on Enter or loss of
    // focus, while the arrow steps still report at once.
    s->setKeyboardTracking(false);
    s->setValue(value);
    return s;
}

QLabel *sectionLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(0, 6, 0, 0);
    return l;
}

// An invalid QColor is how this panel represents "no colour", as used for a transparent background
// or an unfilled rectangle. Valid colours give the #rrggbb form, so red reads "#ff0000".
QString colorText(const QColor &c) { return c.isValid() ? c.name() : QStringLiteral("无"); }

// Shows the colour as the button's background with its code as the text. The text turns black
// above a lightness of 0.55 and white otherwise: white has lightness 1.0 and gets black text, pure
// blue has 0.5 and gets white. An invalid colour clears the style sheet, so the button returns to
// its normal look.
void paintSwatch(QPushButton *b, const QColor &c)
{
    b->setText(colorText(c));
    if (c.isValid()) {
        const QColor fg = c.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;}").arg(c.name(), fg.name()));
    } else {
        b->setStyleSheet(QString());
    }
}

// These four functions translate between alignment flags and combo box positions, and each pair
// must stay inverse. AlignRight | AlignVCenter gives positions 2 and 1, which hFlag() and vFlag()
// turn back into the same flags. Flags that match no test fall back to left and to vertical
// centre, so an empty alignment gives 0 and 1.
int hIndex(Qt::Alignment a) { return (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 1 : 0; }
int vIndex(Qt::Alignment a) { return (a & Qt::AlignTop) ? 0 : (a & Qt::AlignBottom) ? 2 : 1; }
Qt::Alignment hFlag(int i) { return i == 2 ? Qt::AlignRight : i == 1 ? Qt::AlignHCenter : Qt::AlignLeft; }
Qt::Alignment vFlag(int i) { return i == 0 ? Qt::AlignTop : i == 2 ? Qt::AlignBottom : Qt::AlignVCenter; }

// The order must match hIndex() and hFlag(), because a position in this list is used directly as
// their index. It serves both the alignment combo box of text objects and the alignment cells of
// the table column grid.
const QStringList &hNames()
{
    static const QStringList n = {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    return n;
}

} // namespace

// --- property panel ---------------------------------------------------------------

DesignPropertyPanel::DesignPropertyPanel(ReportDesigner *designer, QWidget *parent)
    : QWidget(parent), m_designer(designer)
{
    // The designer is queried by the rebuild() at the end, so it must already be able to report
    // its selection when the panel is constructed. m_scroll has to exist by then too, since
    // rebuild() takes the old page out of it and puts the new one in.
    setObjectName(QStringLiteral("propertyPanel"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Pages are resized to the width of the panel, so only vertical scrolling is offered; wide
    // editors have to shrink instead, which is why the font list below limits its minimum width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(m_scroll);
    rebuild();
}

// Entry point for changes made outside the panel. During a commit the call is dropped without
// being remembered, because the editor that caused the change already shows the new value and
// rebuilding would take away its focus and cursor.
void DesignPropertyPanel::refresh()
{
    if (!m_editing)
        rebuild();
}

// Replaces the whole page to match the current selection. Unlike refresh() it does not look at
// m_editing, so handlers can call it right after their commit to reload values and enabled states.
void DesignPropertyPanel::rebuild()
{
    // The text editor belongs to the page about to go. Clearing the pointer first keeps
    // focusTextEditor() and insertIntoText() from reaching a discarded editor when the new page
    // has none.
    m_textEditor = nullptr;
    // takeWidget() hands ownership of the page to this function, so it has to be deleted here. On
    // the first call, from the constructor, there is no page and the block is skipped.
    if (QWidget *old = m_scroll->takeWidget()) {
        // Later: one of its editors may be the one that asked for the rebuild.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    const QList<DesignItem> sel = m_designer->selection();
    QWidget *w = nullptr;
    // Handlers read m_item when they fire, not when they are created, so it must name the same
    // item as the page on screen. For the report page and for a multiple selection it stays
    // default constructed, as neither has an editor that commits through it.
    m_item = DesignItem{};
    if (sel.isEmpty()) {
        w = buildReport();
    } else if (sel.size() == 1 && sel.first().isBand()) {
        m_item = sel.first();
        w = buildBand(sel.first().band);
    } else if (sel.size() == 1) {
        m_item = sel.first();
        w = buildObject(sel.first());
    } else {
        w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->addWidget(new QLabel(QStringLiteral("已选择 %1 个对象").arg(sel.size()), w));
        v->addWidget(new QLabel(QStringLiteral("方向键移动，Shift+方向键改变大小，Del 删除。"), w));
        v->addStretch();
    }
    // Each branch above returns a page whose layout is already installed, which QScrollArea needs
    // in order to size the widget. The scroll area now owns the page until the next takeWidget().
    m_scroll->setWidget(w);
}

// Does nothing unless a single text or barcode object is selected, as only those pages set
// m_textEditor. The cursor goes to the end so that typing continues the existing text.
void DesignPropertyPanel::focusTextEditor()
{
    if (m_textEditor) {
        m_textEditor->setFocus(Qt::OtherFocusReason);
        m_textEditor->moveCursor(QTextCursor::End);
    }
}

// Inserts at the cursor, replacing any selected text. The insertion raises textChanged like typing
// does, so the editor's own handler commits it and no separate edit is needed here. Returns false
// when the page has no text editor, which tells the caller that the text was not used.
bool DesignPropertyPanel::insertIntoText(const QString &text)
{
    if (!m_textEditor)
        return false;
    m_textEditor->insertPlainText(text);
    return true;
}

// Applies a change to the object in m_item through the designer. A non-empty key gets the item
// appended, so "text" for band 1, object 3 becomes "text1:3" and the same field of two objects
// never shares a key. An empty key stays empty instead of turning into a bare item key.
void DesignPropertyPanel::commitObject(const QString &undoText, const QString &key,
                                       const std::function<void(ReportObject &)> &change)
{
    // A plain flag and not a counter: the end of any commit clears it, so change functions must
    // not start another commit.
    m_editing = true;
    m_designer->editObject(m_item, undoText, change, key.isEmpty() ? QString() : key + itemKey(m_item));
    m_editing = false;
}

// Band counterpart of commitObject(). It addresses the band by m_item.band, which rebuild() sets
// before it calls buildBand() with the same index.
void DesignPropertyPanel::commitBand(const QString &undoText, const QString &key,
                                     const std::function<void(ReportBand &)> &change)
{
    m_editing = true;
    m_designer->editBand(m_item.band, undoText, change, key.isEmpty() ? QString() : key + itemKey(m_item));
    m_editing = false;
}

// The key is passed on as it is, since there is only one report and no item to tell apart.
void DesignPropertyPanel::commitReport(const QString &undoText, const QString &key,
                                       const std::function<void(Report &)> &change)
{
    m_editing = true;
    m_designer->editReport(undoText, change, key);
    m_editing = false;
}

// Page shown when nothing is selected. Values are read from the designer once, here; later edits
// run inside functions that receive the report as an argument, so no handler holds on to the
// reference taken below.
QWidget *DesignPropertyPanel::buildReport()
{
    auto *w = new QWidget;
    auto *form = new QFormLayout(w);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const Report &r = m_designer->report();
    form->addRow(sectionLabel(w, QStringLiteral("报表")));

    auto *name = new QLineEdit(r.name, w);
    name->setObjectName(QStringLiteral("reportName"));
    // textEdited fires for user input only, unlike textChanged, so filling the field from code
    // cannot cause a commit. The text is captured by value, which keeps the change independent of
    // the line edit's lifetime.
    connect(name, &QLineEdit::textEdited, this, [this](const QString &t) {
        commitReport(QStringLiteral("报表名称"), QStringLiteral("reportName"), [t](Report &rep) { rep.name = t; });
    });
    form->addRow(QStringLiteral("名称："), name);
    auto *desc = new QLineEdit(r.description, w);
    desc->setObjectName(QStringLiteral("reportDescription"));
    connect(desc, &QLineEdit::textEdited, this, [this](const QString &t) {
        commitReport(QStringLiteral("报表说明"), QStringLiteral("reportDescription"),
                     [t](Report &rep) { rep.description = t; });
    });
    form->addRow(QStringLiteral("说明："), desc);

    form->addRow(sectionLabel(w, QStringLiteral("页面")));
    auto *paper = new QComboBox(w);
    paper->setObjectName(QStringLiteral("paper"));
    const QStringList papers = {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                                QStringLiteral("Letter"), QStringLiteral("Custom")};
    // The visible label and the stored name differ for "Custom", so the name is kept as item data
    // and read back through currentData() instead of from the text.
    for (const QString &p : papers)
        paper->addItem(p == QLatin1String("Custom") ? QStringLiteral("自定义") : p, p);
    // indexOf() gives -1 for a paper name that is not in the list, and qMax turns that into 0. The
    // box then shows A3, but the report keeps its own name until the user picks an entry.
    paper->setCurrentIndex(qMax(0, papers.indexOf(r.page.paperName)));
    form->addRow(QStringLiteral("纸张："), paper);
    auto *pw = mmSpin(w, "paperWidth", r.page.paperWidth, 10);
    auto *ph = mmSpin(w, "paperHeight", r.page.paperHeight, 10);
    // Width and height can be typed only for custom paper; for named sizes they are just
    // displayed.
    const bool custom = r.page.paperName == QLatin1String("Custom");
    pw->setEnabled(custom);
    ph->setEnabled(custom);
    form->addRow(QStringLiteral("宽度 (mm)："), pw);
    form->addRow(QStringLiteral("高度 (mm)："), ph);
    // activated reports a choice by the user, not a programmatic index change, so the
    // setCurrentIndex() call above has no effect on the report.
    connect(paper, &QComboBox::activated, this, [this, paper] {
        const QString p = paper->currentData().toString();
        // Switching to custom paper starts from the size the page already has: coming from a page
        // of 210 by 297, the custom size begins as 210 by 297. The other entries are passed on by
        // name.
        commitReport(QStringLiteral("纸张"), {}, [p](Report &rep) {
            if (p == QLatin1String("Custom"))
                rep.page.setCustomPaper(rep.page.paperWidth, rep.page.paperHeight);
            else
                rep.page.setPaper(p);
        });
        // The commit held back refresh(), so the page is rebuilt here to load the new width and
        // height and to enable or disable their boxes.
        rebuild();
    });
    // The two boxes share one handler because setCustomPaper() takes both measures; whichever box
    // changed, the current value of the other is sent along.
    auto customSize = [this, pw, ph] {
        const double wv = pw->value(), hv = ph->value();
        commitReport(QStringLiteral("纸张大小"), {}, [wv, hv](Report &rep) { rep.page.setCustomPaper(wv, hv); });
    };
    connect(pw, &QDoubleSpinBox::valueChanged, this, customSize);
    connect(ph, &QDoubleSpinBox::valueChanged, this, customSize);

    auto *orient = new QComboBox(w);
    orient->setObjectName(QStringLiteral("orientation"));
    orient->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orient->setCurrentIndex(r.page.orientation == Orientation::Landscape ? 1 : 0);
    connect(orient, &QComboBox::activated, this, [this](int i) {
        commitReport(QStringLiteral("纸张方向"), {}, [i](Report &rep) {
            rep.page.orientation = i == 1 ? Orientation::Landscape : Orientation::Portrait;
        });
    });
    form->addRow(QStringLiteral("方向："), orient);

    // Pointers to members let one loop serve the four margins. Object names are plain Latin-1,
    // while the labels are UTF-8 and need fromUtf8() below.
    const struct {
        const char *name;
        const char *label;
        double ReportPage::*member;
    } margins[] = {{"marginLeft", "左边距 (mm)：", &ReportPage::marginLeft},
                   {"marginTop", "上边距 (mm)：", &ReportPage::marginTop},
                   {"marginRight", "右边距 (mm)：", &ReportPage::marginRight},
                   {"marginBottom", "下边距 (mm)：", &ReportPage::marginBottom}};
    for (const auto &m : margins) {
        auto *s = mmSpin(w, m.name, r.page.*(m.member), 0, 200);
        // Copied because the handler runs long after this function has returned, when the local
        // table and the loop reference into it are gone.
        auto member = m.member;
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, member](double v) {
            commitReport(QStringLiteral("页边距"), {}, [member, v](Report &rep) { rep.page.*member = v; });
        });
        form->addRow(QString::fromUtf8(m.label), s);
    }
    auto *hint = new QLabel(QStringLiteral("选中区域或对象后在此修改其属性。"), w);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#707070"));
    form->addRow(hint);
    return w;
}

// Common rows come first, then those for the band's type: dataset and columns for MasterData, the
// condition for GroupHeader, the group for GroupFooter. If the designer has no band at this index,
// an empty page is returned, which rebuild() can show like any other. The band pointer is used
// only while the page is being filled.
QWidget *DesignPropertyPanel::buildBand(int index)
{
    auto *w = new QWidget;
    auto *form = new QFormLayout(w);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const ReportBand *b = m_designer->band(index);
    if (!b)
        return w;
    form->addRow(sectionLabel(w, QStringLiteral("区域：") + bandTypeTitle(b->type)));

    auto *name = new QLineEdit(b->name, w);
    name->setObjectName(QStringLiteral("bandName"));
    connect(name, &QLineEdit::textEdited, this, [this](const QString &t) {
        commitBand(QStringLiteral("区域名称"), QStringLiteral("bandName"), [t](ReportBand &band) { band.name = t; });
    });
    form->addRow(QStringLiteral("名称："), name);

    auto *height = mmSpin(w, "bandHeight", b->height, 1, 1000);
    connect(height, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        commitBand(QStringLiteral("区域高度"), QStringLiteral("bandHeight"), [v](ReportBand &band) { band.height = v; });
    });
    form->addRow(QStringLiteral("高度 (mm)："), height);

    auto *grow = new QCheckBox(QStringLiteral("随内容增高"), w);
    grow->setObjectName(QStringLiteral("bandCanGrow"));
    grow->setChecked(b->canGrow);
    connect(grow, &QCheckBox::toggled, this, [this](bool on) {
        commitBand(QStringLiteral("随内容增高"), {}, [on](ReportBand &band) { band.canGrow = on; });
    });
    form->addRow(QString(), grow);

    if (b->type == BandType::MasterData) {
        auto *ds = new QComboBox(w);
        ds->setObjectName(QStringLiteral("bandDataset"));
        // Editable, so a dataset missing from the designer's list can still be entered, and a
        // stored name that is not listed still appears in the box.
        ds->setEditable(true);
        ds->addItems(m_designer->datasetNames());
        ds->setCurrentText(b->dataset);
        // currentTextChanged covers both typing and picking from the list. addItems() and
        // setCurrentText() can raise it as well, so it is connected only after they have run;
        // otherwise opening the page could write the first listed dataset into the band.
        connect(ds, &QComboBox::currentTextChanged, this, [this](const QString &t) {
            commitBand(QStringLiteral("数据集"), QStringLiteral("bandDataset"),
                       [t](ReportBand &band) { band.dataset = t.trimmed(); });
        });
        form->addRow(QStringLiteral("数据集："), ds);
        auto *cols = new QSpinBox(w);
        cols->setObjectName(QStringLiteral("bandColumns"));
        cols->setRange(1, 20);
        cols->setKeyboardTracking(false);
        cols->setValue(b->columns);
        connect(cols, &QSpinBox::valueChanged, this, [this](int v) {
            commitBand(QStringLiteral("分栏"), {}, [v](ReportBand &band) { band.columns = v; });
        });
        form->addRow(QStringLiteral("分栏数："), cols);
        auto *cw = mmSpin(w, "bandColumnWidth", b->columnWidth, 0, 1000);
        connect(cw, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitBand(QStringLiteral("栏宽"), {}, [v](ReportBand &band) { band.columnWidth = v; });
        });
        form->addRow(QStringLiteral("栏宽 (mm，0=均分)："), cw);
    }
    if (b->type == BandType::GroupHeader) {
        auto *cond = new QLineEdit(b->condition, w);
        cond->setObjectName(QStringLiteral("bandCondition"));
        // Only a sample of the expected notation, displayed while the field is empty; it does not
        // become the condition.
        cond->setPlaceholderText(QStringLiteral("[frxDBDataset1.\"id\"]"));
        connect(cond, &QLineEdit::textEdited, this, [this](const QString &t) {
            commitBand(QStringLiteral("分组条件"), QStringLiteral("bandCondition"),
                       [t](ReportBand &band) { band.condition = t; });
        });
        form->addRow(QStringLiteral("分组条件："), cond);
    }
    if (b->type == BandType::GroupFooter) {
        auto *grp = new QLineEdit(b->group, w);
        grp->setObjectName(QStringLiteral("bandGroup"));
        connect(grp, &QLineEdit::textEdited, this, [this](const QString &t) {
            commitBand(QStringLiteral("所属分组"), QStringLiteral("bandGroup"), [t](ReportBand &band) { band.group = t; });
        });
        form->addRow(QStringLiteral("所属分组头："), grp);
    }
    return w;
}

// Adds the name and the four position and size rows shared by all object kinds. The object must
// exist: the pointer is used without a test because buildObject() has already returned early for a
// missing one.
void DesignPropertyPanel::addGeometryRows(QFormLayout *form, const DesignItem &item)
{
    const ReportObject *o = m_designer->object(item);
    QWidget *w = form->parentWidget();
    auto *name = new QLineEdit(o->name, w);
    name->setObjectName(QStringLiteral("objectName"));
    connect(name, &QLineEdit::textEdited, this, [this](const QString &t) {
        commitObject(QStringLiteral("对象名称"), QStringLiteral("name"), [t](ReportObject &obj) { obj.name = t; });
    });
    form->addRow(QStringLiteral("名称："), name);

    // part numbers the four values so that one handler can serve them all. It also goes into the
    // key, so the width of band 1, object 3 uses "geometry2:1:3" and changes to X and to width
    // stay distinct.
    const struct {
        const char *name;
        const char *label;
        double value;
        int part;
    } rows[] = {{"objectX", "X (mm)：", o->geometry.x(), 0},
                {"objectY", "Y (mm)：", o->geometry.y(), 1},
                {"objectWidth", "宽度 (mm)：", o->geometry.width(), 2},
                {"objectHeight", "高度 (mm)：", o->geometry.height(), 3}};
    for (const auto &r : rows) {
        auto *s = mmSpin(w, r.name, r.value);
        const int part = r.part;
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, part](double v) {
            commitObject(QStringLiteral("位置和大小"), QStringLiteral("geometry%1:").arg(part), [part, v](ReportObject &obj) {
                // moveLeft() and moveTop() shift the rectangle and keep its size, whereas
                // setLeft() would move one edge. With x = 10 and width 30, entering 15 gives 15 to
                // 45; setLeft() would leave the right edge at 40 and shrink the width to 25.
                QRectF g = obj.geometry;
                if (part == 0)
                    g.moveLeft(v);
                else if (part == 1)
                    g.moveTop(v);
                else if (part == 2)
                    g.setWidth(v);
                else
                    g.setHeight(v);
                obj.geometry = g;
            });
        });
        form->addRow(QString::fromUtf8(r.label), s);
    }
}

// Shared by text and barcode objects, which keep their fonts in different classes. font supplies
// the values to display, and fontOf finds the same font again inside the object being changed, so
// handlers need not know its type. prefix keeps object names and the size key apart, giving
// "textFontSize" or "barcodeFontSize" as the widget name.
void DesignPropertyPanel::addFontRows(QFormLayout *form, const ReportFont &font, const QString &prefix,
                                      const std::function<ReportFont &(ReportObject &)> &fontOf)
{
    QWidget *w = form->parentWidget();
    auto *family = new QFontComboBox(w);
    family->setObjectName(prefix + QStringLiteral("FontFamily"));
    // Limits the list to families that support Simplified Chinese. The stored family may therefore
    // be absent from it, which is why its name is also written into the edit field below.
    family->setWritingSystem(QFontDatabase::SimplifiedChinese);
    // Sizes the box by a minimum character count instead of the longest family name, which could
    // be wider than a panel without horizontal scrolling.
    family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    family->setMinimumContentsLength(8);
    family->setCurrentFont(QFont(font.family));
    family->setEditText(font.family);
    connect(family, &QFontComboBox::currentFontChanged, this, [this, fontOf](const QFont &f) {
        const QString fam = f.family();
        commitObject(QStringLiteral("字体"), {}, [fontOf, fam](ReportObject &o) { fontOf(o).family = fam; });
    });
    form->addRow(QStringLiteral("字体："), family);

    auto *size = new QDoubleSpinBox(w);
    size->setObjectName(prefix + QStringLiteral("FontSize"));
    size->setRange(4, 96);
    size->setDecimals(1);
    size->setSingleStep(0.5);
    size->setKeyboardTracking(false);
    size->setValue(font.size);
    connect(size, &QDoubleSpinBox::valueChanged, this, [this, fontOf, prefix](double v) {
        commitObject(QStringLiteral("字号"), prefix + QStringLiteral("fontSize"),
                     [fontOf, v](ReportObject &o) { fontOf(o).size = v; });
    });
    form->addRow(QStringLiteral("字号 (磅)："), size);

    auto *styles = new QWidget(w);
    auto *h = new QHBoxLayout(styles);
    h->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *name;
        const char *label;
        bool ReportFont::*member;
    } flags[] = {{"Bold", "粗体", &ReportFont::bold},
                 {"Italic", "斜体", &ReportFont::italic},
                 {"Underline", "下划线", &ReportFont::underline}};
    for (const auto &f : flags) {
        auto *c = new QCheckBox(QString::fromUtf8(f.label), styles);
        c->setObjectName(prefix + QStringLiteral("Font") + QString::fromLatin1(f.name));
        c->setChecked(font.*(f.member));
        auto member = f.member;
        connect(c, &QCheckBox::toggled, this, [this, fontOf, member](bool on) {
            commitObject(QStringLiteral("字形"), {}, [fontOf, member, on](ReportObject &o) { fontOf(o).*member = on; });
        });
        h->addWidget(c);
    }
    auto *color = new QPushButton(styles);
    color->setObjectName(prefix + QStringLiteral("FontColor"));
    paintSwatch(color, font.color);
    // font is a reference parameter, but this capture copies it, so the handler does not depend on
    // the object still being at the same address. getColor() returns an invalid colour when the
    // dialog is cancelled, and the test then leaves the object as it is.
    connect(color, &QPushButton::clicked, this, [this, fontOf, color, font] {
        const QColor c = QColorDialog::getColor(font.color, this, QStringLiteral("文字颜色"));
        if (c.isValid())
            commitObject(QStringLiteral("文字颜色"), {}, [fontOf, c](ReportObject &o) { fontOf(o).color = c; });
    });
    h->addWidget(color);
    h->addStretch();
    form->addRow(QStringLiteral("字形："), styles);
}

// Every kind gets a heading and the geometry rows, followed by its own editors from the switch.
// The static casts here and in the handlers rely on kind() matching the real class, and on m_item
// still naming the object this page was built for. An object the designer cannot find yields an
// empty page.
QWidget *DesignPropertyPanel::buildObject(const DesignItem &item)
{
    auto *w = new QWidget;
    auto *form = new QFormLayout(w);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const ReportObject *o = m_designer->object(item);
    if (!o)
        return w;
    // Indexed by the numeric value of ObjectKind, so the order must follow the enum: text, line,
    // rectangle, picture, barcode, table. A new kind needs an entry here as well as a case below.
    static const char *const kindNames[] = {"文本", "线条", "矩形", "图片", "条码", "表格"};
    form->addRow(sectionLabel(w, QString::fromUtf8(kindNames[int(o->kind())]) + QStringLiteral("  （") +
                                     bandTypeTitle(m_designer->band(item.band)->type) + QStringLiteral("）")));
    addGeometryRows(form, item);

    switch (o->kind()) {
    case ObjectKind::Text: {
        const auto &t = static_cast<const TextObject &>(*o);
        form->addRow(sectionLabel(w, QStringLiteral("文本")));
        m_textEditor = new QPlainTextEdit(t.text, w);
        m_textEditor->setObjectName(QStringLiteral("textContent"));
        m_textEditor->setFixedHeight(72);
        // The handler keeps its own guarded pointer because m_textEditor is cleared or redirected
        // by rebuild(). QPointer becomes null when the editor is destroyed, and the handler then
        // does nothing.
        QPointer<QPlainTextEdit> editor = m_textEditor;
        // textChanged also fires for text inserted from code, which insertIntoText() depends on.
        // The connection is made after the constructor has set the initial text, so that text is
        // not committed again.
        connect(m_textEditor, &QPlainTextEdit::textChanged, this, [this, editor] {
            if (!editor)
                return;
            const QString text = editor->toPlainText();
            commitObject(QStringLiteral("修改文本"), QStringLiteral("text"),
                         [text](ReportObject &obj) { static_cast<TextObject &>(obj).text = text; });
        });
        form->addRow(m_textEditor);
        // Tells addFontRows() where a text object keeps its font. The explicit reference return
        // type matters: without it the lambda would return a copy and the edits would be lost.
        auto textFont = [](ReportObject &obj) -> ReportFont & { return static_cast<TextObject &>(obj).font; };
        addFontRows(form, t.font, QStringLiteral("text"), textFont);

        auto *ah = new QComboBox(w);
        ah->setObjectName(QStringLiteral("alignH"));
        ah->addItems(hNames());
        ah->setCurrentIndex(hIndex(t.alignment));
        auto *av = new QComboBox(w);
        av->setObjectName(QStringLiteral("alignV"));
        av->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
        av->setCurrentIndex(vIndex(t.alignment));
        // Alignment is stored as one value, so either box commits both halves. Horizontal position
        // 2 with vertical position 0 gives AlignRight | AlignTop.
        auto alignChanged = [this, ah, av] {
            const Qt::Alignment a = hFlag(ah->currentIndex()) | vFlag(av->currentIndex());
            commitObject(QStringLiteral("对齐"), {}, [a](ReportObject &obj) { static_cast<TextObject &>(obj).alignment = a; });
        };
        connect(ah, &QComboBox::activated, this, alignChanged);
        connect(av, &QComboBox::activated, this, alignChanged);
        form->addRow(QStringLiteral("水平对齐："), ah);
        form->addRow(QStringLiteral("垂直对齐："), av);
        auto *wrap = new QCheckBox(QStringLiteral("自动换行"), w);
        wrap->setObjectName(QStringLiteral("wordWrap"));
        wrap->setChecked(t.wordWrap);
        connect(wrap, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("自动换行"), {}, [on](ReportObject &obj) { static_cast<TextObject &>(obj).wordWrap = on; });
        });
        form->addRow(QString(), wrap);

        auto *bg = new QPushButton(w);
        bg->setObjectName(QStringLiteral("background"));
        paintSwatch(bg, t.background);
        auto *bgNone = new QPushButton(QStringLiteral("透明"), w);
        bgNone->setObjectName(QStringLiteral("backgroundNone"));
        // Copied for the handler, since t refers to the designer's object. A transparent
        // background is an invalid colour, so the dialog opens on white in that case.
        const QColor oldBg = t.background;
        connect(bg, &QPushButton::clicked, this, [this, oldBg] {
            const QColor c = QColorDialog::getColor(oldBg.isValid() ? oldBg : QColor(Qt::white), this,
                                                    QStringLiteral("背景颜色"));
            if (c.isValid())
                commitObject(QStringLiteral("背景颜色"), {}, [c](ReportObject &obj) { static_cast<TextObject &>(obj).background = c; });
        });
        // Storing a default constructed, invalid QColor is what marks the background as
        // transparent.
        connect(bgNone, &QPushButton::clicked, this, [this] {
            commitObject(QStringLiteral("背景颜色"), {}, [](ReportObject &obj) { static_cast<TextObject &>(obj).background = QColor(); });
        });
        auto *bgRow = new QWidget(w);
        auto *bgh = new QHBoxLayout(bgRow);
        bgh->setContentsMargins(0, 0, 0, 0);
        bgh->addWidget(bg, 1);
        bgh->addWidget(bgNone);
        form->addRow(QStringLiteral("背景："), bgRow);

        form->addRow(sectionLabel(w, QStringLiteral("边框")));
        auto *sides = new QWidget(w);
        auto *sh = new QHBoxLayout(sides);
        sh->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char *name;
            const char *label;
            bool FrameStyle::*member;
        } sideDefs[] = {{"frameLeft", "左", &FrameStyle::left},
                        {"frameTop", "上", &FrameStyle::top},
                        {"frameRight", "右", &FrameStyle::right},
                        {"frameBottom", "下", &FrameStyle::bottom}};
        for (const auto &s : sideDefs) {
            auto *c = new QCheckBox(QString::fromUtf8(s.label), sides);
            c->setObjectName(QString::fromLatin1(s.name));
            c->setChecked(t.frame.*(s.member));
            auto member = s.member;
            connect(c, &QCheckBox::toggled, this, [this, member](bool on) {
                commitObject(QStringLiteral("边框"), {}, [member, on](ReportObject &obj) {
                    static_cast<TextObject &>(obj).frame.*member = on;
                });
            });
            sh->addWidget(c);
        }
        auto *all = new QPushButton(QStringLiteral("全部"), sides);
        all->setObjectName(QStringLiteral("frameAll"));
        // Changes the four sides in a single edit instead of four. The check boxes do not follow
        // by themselves, so rebuild() reloads them; they are set before their handlers are
        // connected and cause no further commits.
        connect(all, &QPushButton::clicked, this, [this] {
            commitObject(QStringLiteral("边框"), {}, [](ReportObject &obj) { static_cast<TextObject &>(obj).frame.setAll(true); });
            rebuild();
        });
        auto *none = new QPushButton(QStringLiteral("无"), sides);
        none->setObjectName(QStringLiteral("frameNone"));
        connect(none, &QPushButton::clicked, this, [this] {
            commitObject(QStringLiteral("边框"), {}, [](ReportObject &obj) { static_cast<TextObject &>(obj).frame.setAll(false); });
            rebuild();
        });
        sh->addWidget(all);
        sh->addWidget(none);
        form->addRow(sides);
        auto *fw = mmSpin(w, "frameWidth", t.frame.width, 0.05, 5);
        fw->setSingleStep(0.1);
        connect(fw, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("边框线宽"), QStringLiteral("frameWidth"),
                         [v](ReportObject &obj) { static_cast<TextObject &>(obj).frame.width = v; });
        });
        form->addRow(QStringLiteral("线宽 (mm)："), fw);

        form->addRow(sectionLabel(w, QStringLiteral("显示格式")));
        auto *kind = new QComboBox(w);
        kind->setObjectName(QStringLiteral("formatKind"));
        kind->addItems({QStringLiteral("无"), QStringLiteral("数字"), QStringLiteral("货币")});
        // Positions in this box and in the one below are cast straight to and from the
        // DisplayFormat enums, so the order of the entries must match the enum values.
        kind->setCurrentIndex(int(t.format.kind));
        auto *from = new QComboBox(w);
        from->setObjectName(QStringLiteral("formatDecimalsFrom"));
        from->addItems({QStringLiteral("固定位数"), QStringLiteral("金额位数(系统参数)"),
                        QStringLiteral("数量位数(系统参数)")});
        from->setCurrentIndex(int(t.format.decimalsFrom));
        auto *dec = new QSpinBox(w);
        dec->setObjectName(QStringLiteral("formatDecimals"));
        dec->setRange(0, 10);
        dec->setKeyboardTracking(false);
        dec->setValue(t.format.decimals);
        auto *thousands = new QCheckBox(QStringLiteral("千分位"), w);
        thousands->setObjectName(QStringLiteral("formatThousands"));
        thousands->setChecked(t.format.thousands);
        // Without a format none of these three can be edited. The number of decimals needs the
        // Fixed source in addition, because the other two sources take it from a system parameter,
        // as their entries say.
        from->setEnabled(!t.format.isNone());
        dec->setEnabled(!t.format.isNone() && t.format.decimalsFrom == DisplayFormat::Decimals::Fixed);
        thousands->setEnabled(!t.format.isNone());
        connect(from, &QComboBox::activated, this, [this](int i) {
            commitObject(QStringLiteral("小数位数"), {}, [i](ReportObject &obj) {
                static_cast<TextObject &>(obj).format.decimalsFrom = DisplayFormat::Decimals(i);
            });
            // Changing the source decides whether the number of decimals can be edited, so the
            // enabled states have to be worked out again.
            rebuild();
        });
        connect(kind, &QComboBox::activated, this, [this](int i) {
            commitObject(QStringLiteral("显示格式"), {}, [i](ReportObject &obj) {
                DisplayFormat &f = static_cast<TextObject &>(obj).format;
                f.kind = DisplayFormat::Kind(i);
                // Choosing currency switches the thousands separator on as a default. The user can
                // still clear it, and changing to another kind later leaves the setting as it is.
                // The rebuild below then shows the new check state.
                if (f.kind == DisplayFormat::Kind::Currency)
                    f.thousands = true;
            });
            rebuild();
        });
        connect(dec, &QSpinBox::valueChanged, this, [this](int v) {
            commitObject(QStringLiteral("小数位数"), QStringLiteral("decimals"),
                         [v](ReportObject &obj) { static_cast<TextObject &>(obj).format.decimals = v; });
        });
        connect(thousands, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("千分位"), {}, [on](ReportObject &obj) { static_cast<TextObject &>(obj).format.thousands = on; });
        });
        form->addRow(QStringLiteral("格式："), kind);
        form->addRow(QStringLiteral("小数位数："), from);
        form->addRow(QString(), dec);
        form->addRow(QString(), thousands);
        break;
    }
    // Lines and rectangles share a page since both have a width and a colour, but in separate
    // classes, so isLine selects the cast when reading here and again inside each change. Only
    // rectangles get the fill row.
    case ObjectKind::Line:
    case ObjectKind::Rect: {
        const bool isLine = o->kind() == ObjectKind::Line;
        const double lw = isLine ? static_cast<const LineObject &>(*o).lineWidth : static_cast<const RectObject &>(*o).lineWidth;
        const QColor col = isLine ? static_cast<const LineObject &>(*o).color : static_cast<const RectObject &>(*o).color;
        form->addRow(sectionLabel(w, QStringLiteral("线条")));
        auto *width = mmSpin(w, "lineWidth", lw, 0, 10);
        width->setSingleStep(0.1);
        connect(width, &QDoubleSpinBox::valueChanged, this, [this, isLine](double v) {
            commitObject(QStringLiteral("线宽"), QStringLiteral("lineWidth"), [isLine, v](ReportObject &obj) {
                if (isLine)
                    static_cast<LineObject &>(obj).lineWidth = v;
                else
                    static_cast<RectObject &>(obj).lineWidth = v;
            });
        });
        form->addRow(QStringLiteral("线宽 (mm)："), width);
        auto *color = new QPushButton(w);
        color->setObjectName(QStringLiteral("lineColor"));
        paintSwatch(color, col);
        connect(color, &QPushButton::clicked, this, [this, isLine, col] {
            const QColor c = QColorDialog::getColor(col, this, QStringLiteral("线条颜色"));
            // Cancelling the dialog gives an invalid colour, which must not be stored as the line
            // colour.
            if (!c.isValid())
                return;
            commitObject(QStringLiteral("线条颜色"), {}, [isLine, c](ReportObject &obj) {
                if (isLine)
                    static_cast<LineObject &>(obj).color = c;
                else
                    static_cast<RectObject &>(obj).color = c;
            });
        });
        form->addRow(QStringLiteral("颜色："), color);
        if (!isLine) {
            const QColor fill = static_cast<const RectObject &>(*o).fill;
            auto *fb = new QPushButton(w);
            fb->setObjectName(QStringLiteral("fillColor"));
            paintSwatch(fb, fill);
            connect(fb, &QPushButton::clicked, this, [this, fill] {
                const QColor c = QColorDialog::getColor(fill.isValid() ? fill : QColor(Qt::white), this,
                                                        QStringLiteral("填充颜色"));
                if (c.isValid())
                    commitObject(QStringLiteral("填充颜色"), {}, [c](ReportObject &obj) { static_cast<RectObject &>(obj).fill = c; });
            });
            auto *fn = new QPushButton(QStringLiteral("不填充"), w);
            fn->setObjectName(QStringLiteral("fillNone"));
            // As with the text background, an invalid colour means no fill; the dialog behind the
            // other button cannot produce one, so this needs its own button.
            connect(fn, &QPushButton::clicked, this, [this] {
                commitObject(QStringLiteral("填充颜色"), {}, [](ReportObject &obj) { static_cast<RectObject &>(obj).fill = QColor(); });
            });
            auto *row = new QWidget(w);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(fb, 1);
            h->addWidget(fn);
            form->addRow(QStringLiteral("填充："), row);
        }
        break;
    }
    case ObjectKind::Picture: {
        const auto &p = static_cast<const PictureObject &>(*o);
        form->addRow(sectionLabel(w, QStringLiteral("图片")));
        auto *load = new QPushButton(QStringLiteral("载入图片..."), w);
        load->setObjectName(QStringLiteral("pictureLoad"));
        // An empty path means that no file was chosen. The image is decoded before anything is
        // committed, so an unreadable file only leads to an error message and the object keeps its
        // previous picture.
        connect(load, &QPushButton::clicked, this, [this] {
            const QString path = m_designer->fileDialog(ReportDesigner::FileDialogKind::OpenPicture, QString());
            if (path.isEmpty())
                return;
            QImage image(path);
            if (image.isNull()) {
                m_designer->reportError(QStringLiteral("不能读取图片文件：%1").arg(path));
                return;
            }
            // The decoded image itself goes into the object, and the file name is cleared in the
            // same edit so that an earlier name does not remain beside a different picture. QImage
            // shares its data implicitly, so capturing it by value is cheap.
            commitObject(QStringLiteral("载入图片"), {}, [image](ReportObject &obj) {
                auto &pic = static_cast<PictureObject &>(obj);
                pic.image = image;
                pic.fileName.clear();
            });
            // Brings the label with the pixel size up to date, as nothing else on the page would
            // change it.
            rebuild();
        });
        form->addRow(load);
        auto *info = new QLabel(p.image.isNull() ? QStringLiteral("（没有图片）")
                                                 : QStringLiteral("%1 × %2 像素").arg(p.image.width()).arg(p.image.height()),
                                w);
        form->addRow(QStringLiteral("图片："), info);
        auto *aspect = new QCheckBox(QStringLiteral("保持比例"), w);
        aspect->setObjectName(QStringLiteral("keepAspect"));
        aspect->setChecked(p.keepAspect);
        connect(aspect, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("保持比例"), {}, [on](ReportObject &obj) { static_cast<PictureObject &>(obj).keepAspect = on; });
        });
        form->addRow(QString(), aspect);
        break;
    }
    case ObjectKind::Barcode: {
        const auto &b = static_cast<const BarcodeObject &>(*o);
        form->addRow(sectionLabel(w, QStringLiteral("条码 (Code 39)")));
        // Setting m_textEditor here makes focusTextEditor() and insertIntoText() work for barcodes
        // in the same way as for text objects.
        m_textEditor = new QPlainTextEdit(b.text, w);
        m_textEditor->setObjectName(QStringLiteral("textContent"));
        m_textEditor->setFixedHeight(48);
        QPointer<QPlainTextEdit> editor = m_textEditor;
        connect(m_textEditor, &QPlainTextEdit::textChanged, this, [this, editor] {
            if (!editor)
                return;
            const QString text = editor->toPlainText();
            commitObject(QStringLiteral("修改条码内容"), QStringLiteral("text"),
                         [text](ReportObject &obj) { static_cast<BarcodeObject &>(obj).text = text; });
        });
        form->addRow(m_textEditor);
        auto *show = new QCheckBox(QStringLiteral("条码下显示文字"), w);
        show->setObjectName(QStringLiteral("showText"));
        show->setChecked(b.showText);
        connect(show, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("显示文字"), {}, [on](ReportObject &obj) { static_cast<BarcodeObject &>(obj).showText = on; });
        });
        form->addRow(QString(), show);
        auto *ratio = new QDoubleSpinBox(w);
        ratio->setObjectName(QStringLiteral("ratio"));
        // With a step of 0.5 the arrows move through 2, 2.5, 3 and 3.5; values in between can
        // still be typed.
        ratio->setRange(2, 3.5);
        ratio->setSingleStep(0.5);
        ratio->setKeyboardTracking(false);
        ratio->setValue(b.ratio);
        connect(ratio, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("宽窄比"), QStringLiteral("ratio"), [v](ReportObject &obj) { static_cast<BarcodeObject &>(obj).ratio = v; });
        });
        form->addRow(QStringLiteral("宽窄比："), ratio);
        auto barcodeFont = [](ReportObject &obj) -> ReportFont & { return static_cast<BarcodeObject &>(obj).font; };
        addFontRows(form, b.font, QStringLiteral("barcode"), barcodeFont);
        break;
    }
    // Edits the table's dataset, row heights, flags and font sizes, then its columns in a grid.
    // Each grid row stands for the entry with the same index in TableObject::columns, so whatever
    // adds or removes a column must rebuild the page to keep the two in step.
    case ObjectKind::Table: {
        const auto &t = static_cast<const TableObject &>(*o);
        form->addRow(sectionLabel(w, QStringLiteral("表格")));
        auto *ds = new QComboBox(w);
        ds->setObjectName(QStringLiteral("tableDataset"));
        ds->setEditable(true);
        ds->addItems(m_designer->datasetNames());
        ds->setCurrentText(t.dataset);
        connect(ds, &QComboBox::currentTextChanged, this, [this](const QString &v) {
            commitObject(QStringLiteral("数据集"), QStringLiteral("tableDataset"),
                         [v](ReportObject &obj) { static_cast<TableObject &>(obj).dataset = v.trimmed(); });
        });
        form->addRow(QStringLiteral("数据集："), ds);
        auto *hh = mmSpin(w, "headerHeight", t.headerHeight, 1, 100);
        connect(hh, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("标题行高"), QStringLiteral("headerHeight"),
                         [v](ReportObject &obj) { static_cast<TableObject &>(obj).headerHeight = v; });
        });
        form->addRow(QStringLiteral("标题行高 (mm)："), hh);
        auto *rh = mmSpin(w, "rowHeight", t.rowHeight, 1, 100);
        connect(rh, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("行高"), QStringLiteral("rowHeight"),
                         [v](ReportObject &obj) { static_cast<TableObject &>(obj).rowHeight = v; });
        });
        form->addRow(QStringLiteral("行高 (mm)："), rh);
        auto *wrap = new QCheckBox(QStringLiteral("自动换行"), w);
        wrap->setObjectName(QStringLiteral("wordWrap"));
        wrap->setChecked(t.wordWrap);
        connect(wrap, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("自动换行"), {}, [on](ReportObject &obj) { static_cast<TableObject &>(obj).wordWrap = on; });
        });
        auto *grid = new QCheckBox(QStringLiteral("网格线"), w);
        grid->setObjectName(QStringLiteral("gridLines"));
        grid->setChecked(t.gridLines);
        connect(grid, &QCheckBox::toggled, this, [this](bool on) {
            commitObject(QStringLiteral("网格线"), {}, [on](ReportObject &obj) { static_cast<TableObject &>(obj).gridLines = on; });
        });
        auto *flags = new QWidget(w);
        auto *fh = new QHBoxLayout(flags);
        fh->setContentsMargins(0, 0, 0, 0);
        fh->addWidget(wrap);
        fh->addWidget(grid);
        fh->addStretch();
        form->addRow(QString(), flags);
        auto *hsize = new QDoubleSpinBox(w);
        hsize->setObjectName(QStringLiteral("headerFontSize"));
        hsize->setRange(4, 72);
        hsize->setDecimals(1);
        hsize->setKeyboardTracking(false);
        hsize->setValue(t.headerFont.size);
        connect(hsize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("标题字号"), QStringLiteral("headerFontSize"),
                         [v](ReportObject &obj) { static_cast<TableObject &>(obj).headerFont.size = v; });
        });
        form->addRow(QStringLiteral("标题字号："), hsize);
        auto *size = new QDoubleSpinBox(w);
        size->setObjectName(QStringLiteral("rowFontSize"));
        size->setRange(4, 72);
        size->setDecimals(1);
        size->setKeyboardTracking(false);
        size->setValue(t.font.size);
        connect(size, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            commitObject(QStringLiteral("字号"), QStringLiteral("rowFontSize"),
                         [v](ReportObject &obj) { static_cast<TableObject &>(obj).font.size = v; });
        });
        form->addRow(QStringLiteral("内容字号："), size);

        form->addRow(sectionLabel(w, QStringLiteral("列（没有列时显示数据集的全部字段）")));
        auto *cols = new QTableWidget(int(t.columns.size()), 4, w);
        cols->setObjectName(QStringLiteral("tableColumns"));
        cols->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度"),
                                         QStringLiteral("对齐")});
        cols->verticalHeader()->setVisible(false);
        cols->horizontalHeader()->setStretchLastSection(true);
        cols->setMinimumHeight(160);
        // Filling the grid raises cellChanged for each item, so the handler is connected only
        // after this loop. Widths are written as plain numbers, for example "20" or "12.5", and
        // are parsed again when the cell is edited.
        for (int r = 0; r < t.columns.size(); ++r) {
            const TableColumn &c = t.columns.at(r);
            cols->setItem(r, 0, new QTableWidgetItem(c.field));
            cols->setItem(r, 1, new QTableWidgetItem(c.title));
            cols->setItem(r, 2, new QTableWidgetItem(QString::number(c.width)));
            cols->setItem(r, 3, new QTableWidgetItem(hNames().at(hIndex(c.alignment))));
        }
        cols->resizeColumnsToContents();
        // Writes one edited cell back to the column of the same index. The text is read before the
        // commit and captured by value, and a cell without an item counts as empty text.
        connect(cols, &QTableWidget::cellChanged, this, [this, cols](int row, int column) {
            const QTableWidgetItem *cell = cols->item(row, column);
            const QString v = cell ? cell->text().trimmed() : QString();
            commitObject(QStringLiteral("修改列"), {}, [row, column, v](ReportObject &obj) {
                auto &tab = static_cast<TableObject &>(obj);
                // The row comes from the grid, while the list belongs to the object handed in, so
                // the index is checked against that list before use.
                if (row < 0 || row >= tab.columns.size())
                    return;
                TableColumn &c = tab.columns[row];
                if (column == 0)
                    c.field = v;
                else if (column == 1)
                    c.title = v;
                else if (column == 2)
                    c.width = qMax(0.0, v.toDouble());
                else {
                    // Accepts the displayed names as well as the English words "right" and
                    // "center" in any letter case; other input means left. For example "右对齐" is
                    // found at index 2, and "Right" is not in the list but also gives 2. Vertical
                    // centring is added because the cell describes only the horizontal part.
                    const int i = hNames().indexOf(v);
                    const QString lower = v.toLower();
                    const int h = i >= 0 ? i : lower == QLatin1String("right") ? 2 : lower == QLatin1String("center") ? 1 : 0;
                    c.alignment = hFlag(h) | Qt::AlignVCenter;
                }
            });
        });
        form->addRow(cols);
        auto *buttons = new QWidget(w);
        auto *bh = new QHBoxLayout(buttons);
        bh->setContentsMargins(0, 0, 0, 0);
        auto *add = new QPushButton(QStringLiteral("添加列"), buttons);
        add->setObjectName(QStringLiteral("columnAdd"));
        auto *del = new QPushButton(QStringLiteral("删除列"), buttons);
        del->setObjectName(QStringLiteral("columnDelete"));
        bh->addWidget(add);
        bh->addWidget(del);
        bh->addStretch();
        connect(add, &QPushButton::clicked, this, [this] {
            // The new column goes to the end with placeholder field, title and width, so that the
            // rebuilt grid has a row the user can fill in.
            commitObject(QStringLiteral("添加列"), {}, [](ReportObject &obj) {
                TableColumn c;
                c.field = QStringLiteral("field");
                c.title = QStringLiteral("新列");
                c.width = 20;
                static_cast<TableObject &>(obj).columns.append(c);
            });
            rebuild();
        });
        connect(del, &QPushButton::clicked, this, [this, cols] {
            // currentRow() is -1 when no cell is current, and nothing is deleted then. The row is
            // read before the commit because the grid is discarded by the rebuild that follows.
            const int row = cols->currentRow();
            if (row < 0)
                return;
            commitObject(QStringLiteral("删除列"), {}, [row](ReportObject &obj) {
                auto &tab = static_cast<TableObject &>(obj);
                // Only the upper bound is left to test, as negative rows were turned away above.
                if (row < tab.columns.size())
                    tab.columns.removeAt(row);
            });
            rebuild();
        });
        form->addRow(buttons);
        break;
    }
    }
    return w;
}

} // namespace jxc::report
