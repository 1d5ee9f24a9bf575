/*
 * Builds the designer window and handles its template files, preview and closing. buildUi creates
 * the toolbar, palette, page canvas, property panel and field list, which all work on the one
 * report held by the window. After a change of the model, modelUpdated brings the selection,
 * canvas, panel, field list and actions back in line, in that order. openFile and save tie the
 * report to a path and mark the undo stack clean, and closing passes through maybeSave.
 * Replaceable hooks stand in for the file dialog, the preview and the modal run, so code can drive
 * the window without blocking.
 */
#include "report/designer.h"

#include "core/base/prompt.h"
#include "report/designer_canvas.h"
#include "report/designer_fields.h"
#include "report/designer_panel.h"
#include "report/printdata.h"
#include "report/reportpreview.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

namespace jxc::report {

// The switch has no default, so the empty string is returned only for a value outside the
// enumerators listed.
QString bandTypeTitle(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return QStringLiteral("报表标题");
    case BandType::PageHeader: return QStringLiteral("页眉");
    case BandType::ColumnHeader: return QStringLiteral("列头");
    case BandType::MasterData: return QStringLiteral("主数据");
    case BandType::GroupHeader: return QStringLiteral("分组头");
    case BandType::GroupFooter: return QStringLiteral("分组尾");
    case BandType::ReportSummary: return QStringLiteral("报表合计");
    case BandType::PageFooter: return QStringLiteral("页脚");
    }
    return {};
}

namespace {

// The hook lives in a function-local static, so it is constructed on first use and does not depend
// on the initialization order of other files. An empty function means the built-in dialog; the two
// hooks below follow the same pattern.
ReportDesigner::FileDialog &fileDialogHook()
{
    static ReportDesigner::FileDialog hook;
    return hook;
}

ReportDesigner::PreviewShower &previewHook()
{
    static ReportDesigner::PreviewShower hook;
    return hook;
}

DesignerRunner &designerRunnerHook()
{
    static DesignerRunner hook;
    return hook;
}

// The palette's pictures, drawn here so that they look alike in every style.
QIcon toolIcon(DesignCanvas::Tool tool)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x40, 0x60);
    p.setPen(QPen(ink, 1.6));
    switch (tool) {
    case DesignCanvas::Tool::Select: {
        QPolygonF arrow({QPointF(6, 3), QPointF(6, 19), QPointF(10, 15), QPointF(13, 21), QPointF(15.5, 20),
                         QPointF(12.5, 14), QPointF(18, 14)});
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        break;
    }
    case DesignCanvas::Tool::Text: {
        QFont f;
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case DesignCanvas::Tool::Line:
        p.setPen(QPen(ink, 2.2));
        p.drawLine(QPointF(3, 20), QPointF(21, 4));
        break;
    case DesignCanvas::Tool::Rect:
        p.setBrush(QColor(0xd8, 0xe4, 0xf4));
        p.drawRect(QRectF(3, 5, 18, 14));
        break;
    case DesignCanvas::Tool::Picture:
        p.setBrush(QColor(0xe8, 0xf0, 0xe0));
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setBrush(QColor(0x5a, 0x90, 0x50));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(10, 10), QPointF(14, 15), QPointF(16, 12), QPointF(20, 18)}));
        p.setBrush(QColor(0xe0, 0xb0, 0x30));
        p.drawEllipse(QPointF(16, 8), 2, 2);
        break;
    case DesignCanvas::Tool::Barcode: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const double widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
        double x = 3;
        // Even entries are bars and odd ones gaps, with 0.6 added after each. The last bar starts
        // at 19.8 and ends at 20.8, inside the 24-pixel picture.
        for (int i = 0; i < 10; ++i) {
            if (i % 2 == 0)
                p.drawRect(QRectF(x, 4, widths[i], 16));
            x += widths[i] + 0.6;
        }
        break;
    }
    case DesignCanvas::Tool::Table:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xee, 0xee, 0xee));
        p.drawRect(QRectF(2.5, 4.5, 19, 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.drawLine(QPointF(2.5, 14.5), QPointF(21.5, 14.5));
        p.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        break;
    }
    // The painter has to finish before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

// This order, from the top of a report to its bottom, is the order of the entries in the add-band
// menu.
const QList<BandType> &allBandTypes()
{
    static const QList<BandType> types = {BandType::ReportTitle,  BandType::PageHeader,  BandType::ColumnHeader,
                                          BandType::GroupHeader,  BandType::MasterData,  BandType::GroupFooter,
                                          BandType::ReportSummary, BandType::PageFooter};
    return types;
}

// Names are compared without case and the first spelling stays: adding "G_NAME" to a list that
// holds "g_name" changes nothing. Callers therefore append the preferred source first.
void appendUnique(QStringList &list, const QString &value)
{
    if (value.isEmpty())
        return;
    for (const QString &v : list)
        if (v.compare(value, Qt::CaseInsensitive) == 0)
            return;
    list.append(value);
}

} // namespace

// The previous hook is moved out and returned so that a caller can put it back afterwards. The
// moved-from static is assigned at once and is not read in between.
ReportDesigner::FileDialog ReportDesigner::setFileDialog(FileDialog dialog)
{
    FileDialog previous = std::move(fileDialogHook());
    fileDialogHook() = std::move(dialog);
    return previous;
}

ReportDesigner::PreviewShower ReportDesigner::setPreviewShower(PreviewShower shower)
{
    PreviewShower previous = std::move(previewHook());
    previewHook() = std::move(shower);
    return previous;
}

// The order matters: the undo stack must exist before its signals are connected, and modelUpdated
// uses the canvas, panel and field tree that buildUi creates.
ReportDesigner::ReportDesigner(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_undo = new QUndoStack(this);
    buildUi();
    // setClean() can change the clean state without moving the index, so the title needs this
    // signal as well as indexChanged.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(m_undo, &QUndoStack::indexChanged, this, [this] { updateActions(); });
    resize(1280, 860);
    modelUpdated();
    m_canvas->setFocus();
}

ReportDesigner::~ReportDesigner()
{
    // The undo stack is a child and goes after the members; its last signals
    // must not reach them.
    m_undo->disconnect(this);
    // Deleting the stack here also removes it from the window's children, so the QObject
    // destructor does not delete it a second time.
    delete m_undo;
}

// --- window ---------------------------------------------------------------------

void ReportDesigner::buildUi()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // SP_CustomBase serves as the marker for "no icon". A non-empty key sets the shortcut and is
    // also shown in the tooltip, in the platform's own notation.
    auto action = [this](const char *name, const QString &text, QStyle::StandardPixmap icon, const QKeySequence &key) {
        QAction *a = icon == QStyle::SP_CustomBase ? m_toolBar->addAction(text)
                                                   : m_toolBar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        }
        return a;
    };
    m_actSave = action("actSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, QKeySequence::Save);
    connect(m_actSave, &QAction::triggered, this, [this] { save(); });
    QAction *actPreview = action("actPreview", QStringLiteral("预览"), QStyle::SP_FileDialogContentsView,
                                 QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(actPreview, &QAction::triggered, this, [this] { preview(); });
    m_toolBar->addSeparator();
    m_actUndo = action("actUndo", QStringLiteral("撤销"), QStyle::SP_ArrowBack, QKeySequence::Undo);
    connect(m_actUndo, &QAction::triggered, this, [this] { undo(); });
    m_actRedo = action("actRedo", QStringLiteral("重做"), QStyle::SP_ArrowForward, QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(m_actRedo, &QAction::triggered, this, [this] { redo(); });
    // The empty key means that Del is no shortcut of this action, so the action does not take the
    // key away from a text editor that has the focus. The tooltip is set by hand for the same
    // reason.
    m_actDelete = action("actDelete", QStringLiteral("删除"), QStyle::SP_DialogDiscardButton, {});
    m_actDelete->setToolTip(QStringLiteral("删除 (Del)"));
    connect(m_actDelete, &QAction::triggered, this, [this] { deleteSelection(); });
    m_toolBar->addSeparator();

    auto *bandButton = new QToolButton(m_toolBar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    bandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    bandMenu->setObjectName(QStringLiteral("menuAddBand"));
    for (BandType t : allBandTypes()) {
        QAction *a = bandMenu->addAction(bandTypeTitle(t));
        a->setObjectName(QStringLiteral("actBand") + bandTypeName(t));
        connect(a, &QAction::triggered, this, [this, t] { addBand(t); });
    }
    // The check runs whenever the menu opens, because bands can come and go through edits, undo or
    // loading. Only the master data entry is restricted: it is disabled while the report has such
    // a band. The entry is found by its object name, which is built from bandTypeName, so the two
    // must stay in step.
    connect(bandMenu, &QMenu::aboutToShow, this, [this, bandMenu] {
        for (QAction *a : bandMenu->actions())
            if (a->objectName() == QLatin1String("actBandMasterData"))
                a->setEnabled(findBand(BandType::MasterData) < 0);
    });
    bandButton->setMenu(bandMenu);
    m_toolBar->addWidget(bandButton);
    m_toolBar->addSeparator();

    QAction *zoomOut = action("actZoomOut", QStringLiteral("缩小"), QStyle::SP_CustomBase, QKeySequence::ZoomOut);
    m_zoomCombo = new QComboBox(m_toolBar);
    m_zoomCombo->setObjectName(QStringLiteral("comboZoom"));
    // The item data holds the factor, so 75% is stored as 0.75, and setZoom searches for that
    // value.
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%. This sets only the display; the canvas is created further down, so setZoom
    // cannot be called yet.
    m_zoomCombo->setCurrentIndex(2);
    m_toolBar->addWidget(m_zoomCombo);
    QAction *zoomIn = action("actZoomIn", QStringLiteral("放大"), QStyle::SP_CustomBase, QKeySequence::ZoomIn);
    // activated fires for a choice by the user and not for setCurrentIndex, so setZoom can update
    // the combo without being called again. It is also why the two zoom actions call setZoom
    // themselves.
    connect(m_zoomCombo, &QComboBox::activated, this, [this] { setZoom(m_zoomCombo->currentData().toDouble()); });
    connect(zoomOut, &QAction::triggered, this, [this] {
        // The step goes to the neighbouring entry and stops at the ends of the list. It starts
        // from the combo's entry, not from the canvas: after setZoom(1.1) with the combo on 100%,
        // zooming in gives 125% and zooming out 75%.
        m_zoomCombo->setCurrentIndex(qMax(0, m_zoomCombo->currentIndex() - 1));
        setZoom(m_zoomCombo->currentData().toDouble());
    });
    connect(zoomIn, &QAction::triggered, this, [this] {
        m_zoomCombo->setCurrentIndex(qMin(m_zoomCombo->count() - 1, m_zoomCombo->currentIndex() + 1));
        setZoom(m_zoomCombo->currentData().toDouble());
    });
    m_toolBar->addSeparator();
    QAction *close = action("actClose", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, {});
    connect(close, &QAction::triggered, this, [this] { reject(); });
    v->addWidget(m_toolBar);

    auto *body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("splitter"));
    body->setChildrenCollapsible(false);

    // Object palette.
    m_palette = new QToolBar(body);
    m_palette->setObjectName(QStringLiteral("objectPalette"));
    m_palette->setOrientation(Qt::Vertical);
    m_palette->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An action group is exclusive by default, so checking one tool unchecks the one before it.
    auto *tools = new QActionGroup(this);
    const struct {
        const char *name;
        const char *text;
        DesignCanvas::Tool tool;
    } toolDefs[] = {
        {"toolSelect", "选择", DesignCanvas::Tool::Select},   {"toolText", "文本", DesignCanvas::Tool::Text},
        {"toolLine", "线条", DesignCanvas::Tool::Line},       {"toolRect", "矩形", DesignCanvas::Tool::Rect},
        {"toolPicture", "图片", DesignCanvas::Tool::Picture}, {"toolBarcode", "条码", DesignCanvas::Tool::Barcode},
        {"toolTable", "表格", DesignCanvas::Tool::Table},
    };
    auto *paletteTitle = new QLabel(QStringLiteral(" 对象"), m_palette);
    paletteTitle->setStyleSheet(QStringLiteral("font-weight:bold;padding:4px;"));
    m_palette->addWidget(paletteTitle);
    for (const auto &d : toolDefs) {
        // The captions are UTF-8 literals and must be decoded as such; the object names are plain
        // ASCII.
        QAction *a = m_palette->addAction(toolIcon(d.tool), QString::fromUtf8(d.text));
        a->setObjectName(QString::fromLatin1(d.name));
        a->setCheckable(true);
        a->setChecked(d.tool == DesignCanvas::Tool::Select);
        tools->addAction(a);
        m_toolActions.append(a);
        // The lambda outlives toolDefs, which is local to this function, so it captures a copy of
        // the value.
        const DesignCanvas::Tool tool = d.tool;
        connect(a, &QAction::triggered, this, [this, tool] {
            // The focus moves to the canvas along with the tool, so that keys pressed next go to
            // the page and not to the palette.
            m_canvas->setTool(tool);
            m_canvas->setFocus();
        });
    }
    body->addWidget(m_palette);

    // The page.
    m_scroll = new QScrollArea(body);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette backdrop = m_scroll->palette();
    backdrop.setColor(QPalette::Window, kDeskColor);
    // The desk colour goes on the viewport, which is the widget visible around the page, and it is
    // painted only with autoFillBackground on.
    m_scroll->viewport()->setPalette(backdrop);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_canvas = new DesignCanvas(this);
    // setWidget makes the canvas a child of the viewport, and the scroll area owns it from here
    // on. widgetResizable stays off, so the canvas keeps its own size and scrolls when it is
    // larger than the view.
    m_scroll->setWidget(m_canvas);
    body->addWidget(m_scroll);

    // Properties above, fields below.
    auto *side = new QSplitter(Qt::Vertical, body);
    side->setObjectName(QStringLiteral("sideSplitter"));
    auto *propBox = new QWidget(side);
    auto *pv = new QVBoxLayout(propBox);
    pv->setContentsMargins(4, 4, 4, 0);
    auto *propTitle = new QLabel(QStringLiteral("属性"), propBox);
    propTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    pv->addWidget(propTitle);
    m_panel = new DesignPropertyPanel(this, propBox);
    pv->addWidget(m_panel);
    side->addWidget(propBox);
    m_fields = new DesignFieldTree(this, side);
    side->addWidget(m_fields);
    side->setStretchFactor(0, 3);
    side->setStretchFactor(1, 2);
    body->addWidget(side);
    // Only the page has a stretch factor above zero, so it takes the extra width when the window
    // grows, while palette and side panel keep theirs.
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setStretchFactor(2, 0);
    body->setSizes({90, 860, 400});
    v->addWidget(body, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setContentsMargins(6, 2, 6, 2);
    // This hint stays until the first positionChanged of the canvas, which writes into the same
    // label.
    m_status->setText(QStringLiteral("拖动对象移动，拖动控制点改变大小；方向键移动 1 毫米，Ctrl+方向键 0.1 毫米，Shift+方向键改变大小，Del 删除。"));
    v->addWidget(m_status);

    // Comes last because the connections use the canvas, the panel and the status label.
    connectCanvas();
}

void ReportDesigner::connectCanvas()
{
    connect(m_canvas, &DesignCanvas::toolFinished, this, [this] {
        // setChecked does not emit triggered, so the palette follows the canvas here without
        // calling setTool again.
        for (QAction *a : m_toolActions)
            if (a->objectName() == QLatin1String("toolSelect"))
                a->setChecked(true);
        // After a text object is placed, the focus goes to its editor so that typing can start at
        // once. object() may give null when there is no single selected object, hence the check.
        const DesignItem cur = currentObject();
        if (const ReportObject *o = object(cur); o && o->kind() == ObjectKind::Text)
            m_panel->focusTextEditor();
    });
    connect(m_canvas, &DesignCanvas::positionChanged, m_status, &QLabel::setText);
    connect(m_canvas, &DesignCanvas::editTextRequested, this, [this] { m_panel->focusTextEditor(); });
}

// A modified file "a.fr3" with description "X" reads "报表设计 - a.fr3（X） *". The folder is left out,
// and a report without a file name is shown as new.
void ReportDesigner::updateTitle()
{
    const QString file = m_report.fileName();
    QString title = QStringLiteral("报表设计 - ") +
                    (file.isEmpty() ? QStringLiteral("新报表") : QFileInfo(file).fileName());
    if (!m_report.description.isEmpty())
        title += QStringLiteral("（%1）").arg(m_report.description);
    if (isModified())
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

// Has to run after a change of the undo index, the selection or the model, since it reads the
// state anew and keeps none. Save is not switched here and stays enabled.
void ReportDesigner::updateActions()
{
    if (m_actUndo)
        m_actUndo->setEnabled(canUndo());
    if (m_actRedo)
        m_actRedo->setEnabled(canRedo());
    if (m_actDelete)
        m_actDelete->setEnabled(!m_selection.isEmpty());
    updateTitle();
}

// Rebuilds the field list only when its content differs. The signature joins dataset names, their
// fields and the variables with their values: dataset d with fields a and b and variable v = 1
// gives "d:a,b;v=1;". Moving an object leaves it unchanged, so the tree is not touched.
void ReportDesigner::refreshFieldTree()
{
    QString signature;
    for (const QString &ds : datasetNames())
        signature += ds + QLatin1Char(':') + datasetFields(ds).join(QLatin1Char(',')) + QLatin1Char(';');
    for (const QString &v : m_report.variableNames())
        signature += v + QLatin1Char('=') + m_report.variable(v) + QLatin1Char(';');
    // Without datasets and variables the signature is empty, the same as the initial member. The
    // item count makes the first call build the tree even then.
    if (signature == m_fieldSignature && m_fields->topLevelItemCount() > 0)
        return;
    m_fieldSignature = signature;
    m_fields->rebuild();
}

// The selection is cleaned first, because its items are band and object indexes that an undo or a
// load can leave pointing at nothing, and the canvas and panel are updated right after. The signal
// comes last, so listeners find the window already up to date.
void ReportDesigner::modelUpdated()
{
    sanitizeSelection();
    m_canvas->relayout();
    m_panel->refresh();
    refreshFieldTree();
    updateActions();
    Q_EMIT modelChanged();
}

double ReportDesigner::zoom() const { return m_canvas->zoom(); }

// A factor that is not in the list still applies to the canvas; the combo then keeps its former
// entry.
void ReportDesigner::setZoom(double zoom)
{
    m_canvas->setZoom(zoom);
    const int i = m_zoomCombo->findData(zoom);
    if (i >= 0)
        m_zoomCombo->setCurrentIndex(i);
}

void ReportDesigner::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the editors of the panel; it never closes the designer.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Esc still reaches QDialog, which calls reject() and so asks about unsaved changes.
    QDialog::keyPressEvent(event);
}

// QDialog also calls this from its close event and ignores the event when the window is still
// visible afterwards. Returning without the base call therefore keeps the designer open for Esc,
// the close button and the toolbar alike.
void ReportDesigner::reject()
{
    if (maybeSave())
        QDialog::reject();
}

// With a hook installed no Qt dialog appears. Either way an empty string means cancelled, which
// save() relies on.
QString ReportDesigner::fileDialog(FileDialogKind kind, const QString &proposed)
{
    if (const FileDialog &hook = fileDialogHook())
        return hook(this, kind, proposed);
    if (kind == FileDialogKind::SaveTemplate)
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存报表"), proposed,
                                            QStringLiteral("报表模板 (*.fr3)"));
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), proposed,
                                        QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
}

void ReportDesigner::reportError(const QString &text)
{
    prompt().information(text, kTitleSystem, PromptIcon::Warning);
}

// --- the template ----------------------------------------------------------------

bool ReportDesigner::openFile(const QString &path)
{
    // Kept even when loading fails, so that the first save offers the path that was asked for.
    m_proposedPath = path;
    // Whether the file exists decides between silence and a message; for a missing file the result
    // of load is overridden below.
    const bool exists = QFileInfo::exists(path);
    bool ok = m_report.load(path);
    if (!exists) {
        // A template not written yet: an empty report without a file name
        // (its save asks for one), and no message.
        m_report.clear();
        m_report.setFileName(QString());
        ok = false;
    } else if (!ok) {
        // The message is built before clear(), while the report still holds the reason of the
        // failed load.
        reportError(QStringLiteral("报表模板文件无法读取：%1\n%2").arg(path, m_report.errorString()));
        m_report.clear();
        m_report.setFileName(QString());
    } else if (!m_report.errorString().isEmpty()) {
        reportError(QStringLiteral("报表模板中有不能识别的内容，保存时将被略去：\n%1").arg(m_report.errorString()));
    }
    // The old indexes and undo steps belong to the previous template. The selection goes first
    // because clearing the stack can signal at once and run updateActions, which looks at the
    // selection. An emptied stack also counts as clean.
    m_selection.clear();
    m_undo->clear();
    modelUpdated();
    m_panel->rebuild();
    Q_EMIT selectionChanged();
    return ok;
}

// Binding goes past the undo stack, so it cannot be undone and adds no step. Binding a name again,
// in whatever case, does not list it twice.
void ReportDesigner::setDataset(const QString &name, const ReportDataset &data)
{
    m_report.setDataset(name, data);
    appendUnique(m_boundDatasets, name);
    refreshFieldTree();
}

// The list of names only records the order of binding; a name counts while the report still holds
// a dataset for it.
QStringList ReportDesigner::boundDatasets() const
{
    QStringList out;
    for (const QString &ds : m_boundDatasets)
        if (m_report.dataset(ds))
            out.append(ds);
    return out;
}

// Bound datasets come first, so their spelling wins over the one used in the template. The rest
// follow in band order, taken from master bands, conditions, tables, and field references in texts
// and barcodes. A dataset that is named but not bound is thus listed too.
QStringList ReportDesigner::datasetNames() const
{
    QStringList out = boundDatasets();
    for (const ReportBand &b : m_report.page.bands) {
        if (b.type == BandType::MasterData)
            appendUnique(out, b.dataset);
        // fieldReferences yields pairs of dataset and field name; only the dataset is used here.
        for (const auto &p : fieldReferences(b.condition))
            appendUnique(out, p.first);
        for (const auto &o : b.objects) {
            // kind() decides the static_cast, so an object must report the kind of its real class.
            // Kinds other than these three name no dataset here.
            if (o->kind() == ObjectKind::Table)
                appendUnique(out, static_cast<const TableObject &>(*o).dataset);
            else if (o->kind() == ObjectKind::Text)
                for (const auto &p : fieldReferences(static_cast<const TextObject &>(*o).text))
                    appendUnique(out, p.first);
            else if (o->kind() == ObjectKind::Barcode)
                for (const auto &p : fieldReferences(static_cast<const BarcodeObject &>(*o).text))
                    appendUnique(out, p.first);
        }
    }
    return out;
}

// A dataset that is not bound has no fields of its own, and the result then holds just those the
// template reads. For a bound one with "g_name", references to "G_NAME" and "price" give "g_name"
// and "price".
QStringList ReportDesigner::datasetFields(const QString &dataset) const
{
    QStringList out;
    if (const ReportDataset *d = m_report.dataset(dataset))
        for (const QString &f : d->fields())
            appendUnique(out, f);
    auto addRefs = [&](const QString &text) {
        for (const auto &p : fieldReferences(text))
            if (p.first.compare(dataset, Qt::CaseInsensitive) == 0)
                appendUnique(out, p.second);
    };
    for (const ReportBand &b : m_report.page.bands) {
        addRefs(b.condition);
        for (const auto &o : b.objects) {
            if (o->kind() == ObjectKind::Text)
                addRefs(static_cast<const TextObject &>(*o).text);
            else if (o->kind() == ObjectKind::Barcode)
                addRefs(static_cast<const BarcodeObject &>(*o).text);
            else if (o->kind() == ObjectKind::Table) {
                // Table columns hold bare field names, so the table's own dataset decides whether
                // they count.
                const auto &t = static_cast<const TableObject &>(*o);
                if (t.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                    for (const TableColumn &c : t.columns)
                        appendUnique(out, c.field);
            }
        }
    }
    return out;
}

// --- save, preview, close --------------------------------------------------------------

bool ReportDesigner::save()
{
    QString path = m_report.fileName();
    if (path.isEmpty()) {
        // The path given to openFile is offered first, and a default name in the template folder
        // when there is none.
        const QString proposed =
            m_proposedPath.isEmpty() ? reportTemplatePath(QStringLiteral("report1.fr3")) : m_proposedPath;
        path = fileDialog(FileDialogKind::SaveTemplate, proposed);
        if (path.isEmpty())
            return false;
        // "label" becomes "label.fr3", while "label.FR3" is left as it is.
        if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            path += QStringLiteral(".fr3");
    }
    // A shipped template the users may not overwrite is saved as their own
    // copy, which reportTemplatePath finds first from then on.
    path = writableTemplatePath(path);
    // The name is filled in on a copy, so a failed save leaves the open report, its file name and
    // its modified state as they were.
    Report out = m_report;
    if (out.name.isEmpty())
        out.name = QFileInfo(path).completeBaseName();
    if (!out.save(path)) {
        // QSaveFile: nothing of the old file is lost.
        prompt().information(QStringLiteral("报表保存失败！\n%1").arg(out.errorString()), kTitleSystem,
                             PromptIcon::Error);
        return false;
    }
    // The name and path are taken over only once the file is written. They are set directly,
    // without an undo step.
    m_report.name = out.name;
    m_report.setFileName(path);
    m_proposedPath = path;
    m_undo->setClean();
    // Needed besides setClean(), which signals nothing when the stack was already clean, as with a
    // new report that just received its file name.
    updateTitle();
    // With nothing selected the panel is rebuilt, since the save may just have filled in the
    // report's name.
    if (m_selection.isEmpty())
        m_panel->rebuild();
    return true;
}

// The working copy is laid out, so unsaved edits show in the preview and nothing is written to
// disk.
void ReportDesigner::preview()
{
    const PreparedReport prepared = m_report.prepare();
    if (const PreviewShower &hook = previewHook()) {
        hook(prepared, this);
        return;
    }
    ReportPreview dlg(prepared, this);
    dlg.showMaximized();
    dlg.exec();
}

DesignerRunner setDesignerRunner(DesignerRunner runner)
{
    DesignerRunner previous = std::move(designerRunnerHook());
    designerRunnerHook() = std::move(runner);
    return previous;
}

// The designer lives on the stack of this call, so a runner must not keep the reference it
// receives. Binding the datasets before opening lets the refresh at the end of openFile see them.
void designTemplate(const QString &path, const QList<QPair<QString, ReportDataset>> &datasets, QWidget *parent)
{
    ReportDesigner designer(parent);
    for (const auto &d : datasets)
        designer.setDataset(d.first, d.second);
    // The result is not needed: after a missing or unreadable file the designer continues with an
    // empty report.
    designer.openFile(path);
    if (const DesignerRunner &run = designerRunnerHook()) {
        run(designer);
        return;
    }
    designer.setWindowState(designer.windowState() | Qt::WindowMaximized);
    designer.exec();
}

bool ReportDesigner::maybeSave()
{
    if (!isModified())
        return true;
    switch (prompt().questionYesNoCancel(QStringLiteral("是否保存对报表的修改？"), kTitleQuestion, PromptIcon::Question)) {
    case PromptAnswer::Yes:
    case PromptAnswer::Ok:
        // A cancelled file dialog or a failed write returns false and so keeps the window open
        // with the changes still in it.
        return save();
    case PromptAnswer::No:
        return true;
    case PromptAnswer::Cancel:
        return false;
    }
    // Reached only by an answer outside the cases above, which is treated like cancel so that no
    // changes are lost.
    return false;
}

} // namespace jxc::report
