#include "report/designer.h"

#include "core/prompt.h"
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

// Where a band of a type goes among the others.
int bandRank(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return 0;
    case BandType::PageHeader: return 1;
    case BandType::ColumnHeader: return 2;
    case BandType::GroupHeader: return 3;
    case BandType::MasterData: return 4;
    case BandType::GroupFooter: return 5;
    case BandType::ReportSummary: return 6;
    case BandType::PageFooter: return 7;
    }
    return 4;
}

double defaultBandHeight(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return 20;
    case BandType::PageHeader: return 15;
    case BandType::ReportSummary: return 15;
    case BandType::MasterData: return 6;
    default: return 8;
    }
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
    p.end();
    return QIcon(pm);
}

const QList<BandType> &allBandTypes()
{
    static const QList<BandType> types = {BandType::ReportTitle,  BandType::PageHeader,  BandType::ColumnHeader,
                                          BandType::GroupHeader,  BandType::MasterData,  BandType::GroupFooter,
                                          BandType::ReportSummary, BandType::PageFooter};
    return types;
}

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

// One step of the undo stack: the template (and the selection) before and
// after a change.
class DesignCommand : public QUndoCommand {
public:
    DesignCommand(ReportDesigner *designer, const QString &text, ReportDesigner::Snapshot before,
                  ReportDesigner::Snapshot after, QString mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)),
          m_key(std::move(mergeKey))
    {
    }
    void undo() override { m_designer->restore(m_before); }
    void redo() override
    {
        // The change is already made when the command is pushed.
        if (m_done)
            m_designer->restore(m_after);
        m_done = true;
    }
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const DesignCommand *>(other);
        if (o->m_key != m_key)
            return false;
        m_after = o->m_after;
        return true;
    }

private:
    ReportDesigner *m_designer;
    ReportDesigner::Snapshot m_before;
    ReportDesigner::Snapshot m_after;
    QString m_key;
    bool m_done = false;
};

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

ReportDesigner::ReportDesigner(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_undo = new QUndoStack(this);
    buildUi();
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
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomCombo->setCurrentIndex(2);
    m_toolBar->addWidget(m_zoomCombo);
    QAction *zoomIn = action("actZoomIn", QStringLiteral("放大"), QStyle::SP_CustomBase, QKeySequence::ZoomIn);
    connect(m_zoomCombo, &QComboBox::activated, this, [this] { setZoom(m_zoomCombo->currentData().toDouble()); });
    connect(zoomOut, &QAction::triggered, this, [this] {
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
        QAction *a = m_palette->addAction(toolIcon(d.tool), QString::fromUtf8(d.text));
        a->setObjectName(QString::fromLatin1(d.name));
        a->setCheckable(true);
        a->setChecked(d.tool == DesignCanvas::Tool::Select);
        tools->addAction(a);
        m_toolActions.append(a);
        const DesignCanvas::Tool tool = d.tool;
        connect(a, &QAction::triggered, this, [this, tool] {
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
    m_scroll->viewport()->setPalette(backdrop);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_canvas = new DesignCanvas(this);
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
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setStretchFactor(2, 0);
    body->setSizes({90, 860, 400});
    v->addWidget(body, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setContentsMargins(6, 2, 6, 2);
    m_status->setText(QStringLiteral("拖动对象移动，拖动控制点改变大小；方向键移动 1 毫米，Ctrl+方向键 0.1 毫米，Shift+方向键改变大小，Del 删除。"));
    v->addWidget(m_status);

    connectCanvas();
}

void ReportDesigner::connectCanvas()
{
    connect(m_canvas, &DesignCanvas::toolFinished, this, [this] {
        for (QAction *a : m_toolActions)
            if (a->objectName() == QLatin1String("toolSelect"))
                a->setChecked(true);
        const DesignItem cur = currentObject();
        if (const ReportObject *o = object(cur); o && o->kind() == ObjectKind::Text)
            m_panel->focusTextEditor();
    });
    connect(m_canvas, &DesignCanvas::positionChanged, m_status, &QLabel::setText);
    connect(m_canvas, &DesignCanvas::editTextRequested, this, [this] { m_panel->focusTextEditor(); });
}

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

void ReportDesigner::refreshFieldTree()
{
    QString signature;
    for (const QString &ds : datasetNames())
        signature += ds + QLatin1Char(':') + datasetFields(ds).join(QLatin1Char(',')) + QLatin1Char(';');
    for (const QString &v : m_report.variableNames())
        signature += v + QLatin1Char('=') + m_report.variable(v) + QLatin1Char(';');
    if (signature == m_fieldSignature && m_fields->topLevelItemCount() > 0)
        return;
    m_fieldSignature = signature;
    m_fields->rebuild();
}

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
    QDialog::keyPressEvent(event);
}

void ReportDesigner::reject()
{
    if (maybeSave())
        QDialog::reject();
}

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
    m_proposedPath = path;
    const bool exists = QFileInfo::exists(path);
    bool ok = m_report.load(path);
    if (!exists) {
        // A template not written yet: an empty report without a file name
        // (its save asks for one), and no message.
        m_report.clear();
        m_report.setFileName(QString());
        ok = false;
    } else if (!ok) {
        reportError(QStringLiteral("报表模板文件无法读取：%1\n%2").arg(path, m_report.errorString()));
        m_report.clear();
        m_report.setFileName(QString());
    } else if (!m_report.errorString().isEmpty()) {
        reportError(QStringLiteral("报表模板中有不能识别的内容，保存时将被略去：\n%1").arg(m_report.errorString()));
    }
    m_selection.clear();
    m_undo->clear();
    modelUpdated();
    m_panel->rebuild();
    Q_EMIT selectionChanged();
    return ok;
}

void ReportDesigner::setDataset(const QString &name, const ReportDataset &data)
{
    m_report.setDataset(name, data);
    appendUnique(m_boundDatasets, name);
    refreshFieldTree();
}

QStringList ReportDesigner::boundDatasets() const
{
    QStringList out;
    for (const QString &ds : m_boundDatasets)
        if (m_report.dataset(ds))
            out.append(ds);
    return out;
}

QStringList ReportDesigner::datasetNames() const
{
    QStringList out = boundDatasets();
    for (const ReportBand &b : m_report.page.bands) {
        if (b.type == BandType::MasterData)
            appendUnique(out, b.dataset);
        for (const auto &p : fieldReferences(b.condition))
            appendUnique(out, p.first);
        for (const auto &o : b.objects) {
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
                const auto &t = static_cast<const TableObject &>(*o);
                if (t.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                    for (const TableColumn &c : t.columns)
                        appendUnique(out, c.field);
            }
        }
    }
    return out;
}

// --- addressing, selection ---------------------------------------------------------

const ReportBand *ReportDesigner::band(int index) const
{
    return index >= 0 && index < bandCount() ? &m_report.page.bands.at(index) : nullptr;
}

const ReportObject *ReportDesigner::object(const DesignItem &item) const
{
    const ReportBand *b = band(item.band);
    if (!b || item.object < 0 || item.object >= int(b->objects.size()))
        return nullptr;
    return b->objects.at(item.object).get();
}

ReportObject *ReportDesigner::objectRef(const DesignItem &item)
{
    return const_cast<ReportObject *>(object(item));
}

int ReportDesigner::findBand(BandType type) const
{
    for (int i = 0; i < bandCount(); ++i)
        if (m_report.page.bands.at(i).type == type)
            return i;
    return -1;
}

DesignItem ReportDesigner::findText(const QString &text, int bandIndex) const
{
    for (int b = 0; b < bandCount(); ++b) {
        if (bandIndex >= 0 && b != bandIndex)
            continue;
        const auto &objects = m_report.page.bands.at(b).objects;
        for (int i = 0; i < int(objects.size()); ++i) {
            const ReportObject &o = *objects.at(i);
            const QString t = o.kind() == ObjectKind::Text      ? static_cast<const TextObject &>(o).text
                              : o.kind() == ObjectKind::Barcode ? static_cast<const BarcodeObject &>(o).text
                                                                : QString();
            if (!t.isEmpty() && t.contains(text))
                return {b, i};
        }
    }
    return {};
}

void ReportDesigner::sanitizeSelection()
{
    QList<DesignItem> ok;
    for (const DesignItem &i : m_selection) {
        const bool valid = i.isBand() ? band(i.band) != nullptr : object(i) != nullptr;
        if (valid && !ok.contains(i))
            ok.append(i);
    }
    // A band is selected alone.
    if (ok.size() > 1)
        ok.erase(std::remove_if(ok.begin(), ok.end(), [](const DesignItem &i) { return i.isBand(); }), ok.end());
    m_selection = ok;
}

void ReportDesigner::setSelection(const QList<DesignItem> &items)
{
    const QList<DesignItem> before = m_selection;
    m_selection = items;
    sanitizeSelection();
    if (m_selection == before)
        return;
    m_panel->rebuild();
    m_canvas->update();
    updateActions();
    Q_EMIT selectionChanged();
}

void ReportDesigner::select(const DesignItem &item, bool extend)
{
    QList<DesignItem> sel = extend ? m_selection : QList<DesignItem>();
    if (item.isValid() && !sel.contains(item))
        sel.append(item);
    setSelection(sel);
}

void ReportDesigner::clearSelection() { setSelection({}); }

DesignItem ReportDesigner::currentObject() const
{
    return m_selection.size() == 1 && m_selection.first().isObject() ? m_selection.first() : DesignItem{};
}

// --- undo -------------------------------------------------------------------------

ReportDesigner::Snapshot ReportDesigner::snapshot() const { return {m_report.toXml(), m_selection}; }

void ReportDesigner::restore(const Snapshot &s)
{
    m_report.loadFromXml(s.xml);  // keeps the file name and the bound datasets
    m_selection = s.selection;
    modelUpdated();
    m_panel->rebuild();
    Q_EMIT selectionChanged();
}

bool ReportDesigner::applyChange(const QString &undoText, const QString &mergeKey, const std::function<bool()> &change)
{
    Snapshot before = snapshot();
    if (!change())
        return false;
    sanitizeSelection();
    Snapshot after = snapshot();
    if (after.xml == before.xml && after.selection == before.selection)
        return false;
    const bool selectionChanged = after.selection != before.selection;
    m_undo->push(new DesignCommand(this, undoText, std::move(before), std::move(after), mergeKey));
    modelUpdated();
    if (selectionChanged) {
        m_panel->rebuild();
        Q_EMIT this->selectionChanged();
    }
    return true;
}

void ReportDesigner::undo()
{
    if (m_undo->canUndo())
        m_undo->undo();
}

void ReportDesigner::redo()
{
    if (m_undo->canRedo())
        m_undo->redo();
}

bool ReportDesigner::canUndo() const { return m_undo->canUndo(); }
bool ReportDesigner::canRedo() const { return m_undo->canRedo(); }
bool ReportDesigner::isModified() const { return !m_undo->isClean(); }

// --- commands -------------------------------------------------------------------

DesignItem ReportDesigner::addObject(int bandIndex, ObjectKind kind, const QRectF &geometry)
{
    std::unique_ptr<ReportObject> o;
    switch (kind) {
    case ObjectKind::Text:
        o = std::make_unique<TextObject>();
        break;
    case ObjectKind::Line:
        o = std::make_unique<LineObject>();
        break;
    case ObjectKind::Rect:
        o = std::make_unique<RectObject>();
        break;
    case ObjectKind::Picture:
        o = std::make_unique<PictureObject>();
        break;
    case ObjectKind::Barcode:
        o = std::make_unique<BarcodeObject>();
        break;
    case ObjectKind::Table: {
        auto t = std::make_unique<TableObject>();
        const QStringList names = datasetNames();
        if (const ReportBand *b = band(bandIndex); b && b->type == BandType::MasterData && !b->dataset.isEmpty())
            t->dataset = b->dataset;
        else if (!names.isEmpty())
            t->dataset = names.first();
        o = std::move(t);
        break;
    }
    }
    o->geometry = geometry.normalized();
    return addObject(bandIndex, std::move(o));
}

DesignItem ReportDesigner::addObject(int bandIndex, std::unique_ptr<ReportObject> object)
{
    if (!band(bandIndex) || !object)
        return {};
    std::shared_ptr<ReportObject> held(std::move(object));
    DesignItem added;
    static const char *const names[] = {"添加文本", "添加线条", "添加矩形", "添加图片", "添加条码", "添加表格"};
    applyChange(QString::fromUtf8(names[int(held->kind())]), {}, [&] {
        auto &objects = m_report.page.bands[bandIndex].objects;
        objects.push_back(held->clone());
        added = DesignItem{bandIndex, int(objects.size()) - 1};
        m_selection = {added};
        return true;
    });
    return added;
}

int ReportDesigner::addBand(BandType type, double height)
{
    if (type == BandType::MasterData && findBand(BandType::MasterData) >= 0) {
        reportError(QStringLiteral("报表中已经有主数据区域，一个报表只能有一个主数据区域。"));
        return -1;
    }
    const int rank = bandRank(type);
    int at = bandCount();
    if (type == BandType::GroupFooter) {
        // Inside the groups already there: right after the master band.
        for (int i = 0; i < bandCount(); ++i)
            if (bandRank(m_report.page.bands.at(i).type) >= rank) {
                at = i;
                break;
            }
    } else {
        at = 0;
        for (int i = 0; i < bandCount(); ++i)
            if (bandRank(m_report.page.bands.at(i).type) <= rank)
                at = i + 1;
    }
    const double h = height > 0 ? height : defaultBandHeight(type);
    applyChange(QStringLiteral("添加区域"), {}, [&] {
        ReportBand b(type, h);
        if (type == BandType::MasterData) {
            const QStringList names = datasetNames();
            if (!names.isEmpty())
                b.dataset = names.first();
        }
        m_report.page.bands.insert(at, std::move(b));
        m_selection = {DesignItem{at, -1}};
        return true;
    });
    return at;
}

bool ReportDesigner::editObject(const DesignItem &item, const QString &undoText,
                                const std::function<void(ReportObject &)> &change, const QString &mergeKey)
{
    return applyChange(undoText, mergeKey, [&] {
        ReportObject *o = objectRef(item);
        if (!o)
            return false;
        change(*o);
        return true;
    });
}

bool ReportDesigner::moveObject(const DesignItem &item, const QPointF &delta)
{
    return editObject(item, QStringLiteral("移动对象"), [delta](ReportObject &o) {
        QPointF p = o.geometry.topLeft() + delta;
        o.geometry.moveTopLeft(QPointF(qMax(0.0, p.x()), qMax(0.0, p.y())));
    });
}

bool ReportDesigner::moveSelection(const QPointF &delta)
{
    return applyChange(QStringLiteral("移动对象"), {}, [&] {
        bool any = false;
        for (const DesignItem &i : m_selection)
            if (ReportObject *o = objectRef(i)) {
                const QPointF p = o->geometry.topLeft() + delta;
                o->geometry.moveTopLeft(QPointF(qMax(0.0, p.x()), qMax(0.0, p.y())));
                any = true;
            }
        return any;
    });
}

bool ReportDesigner::resizeSelection(const QSizeF &delta)
{
    return applyChange(QStringLiteral("改变大小"), {}, [&] {
        bool any = false;
        for (const DesignItem &i : m_selection)
            if (ReportObject *o = objectRef(i)) {
                o->geometry.setWidth(qMax(0.0, o->geometry.width() + delta.width()));
                o->geometry.setHeight(qMax(0.0, o->geometry.height() + delta.height()));
                any = true;
            }
        return any;
    });
}

bool ReportDesigner::setObjectGeometry(const DesignItem &item, const QRectF &geometry)
{
    return editObject(item, QStringLiteral("位置和大小"), [geometry](ReportObject &o) {
        QRectF g = geometry.normalized();
        if (g.left() < 0)
            g.setLeft(0);
        if (g.top() < 0)
            g.setTop(0);
        o.geometry = g;
    });
}

DesignItem ReportDesigner::moveObjectToBand(const DesignItem &item, int target, const QPointF &position)
{
    if (!object(item) || !band(target))
        return {};
    if (target == item.band) {
        const QPointF d = position - object(item)->geometry.topLeft();
        moveObject(item, d);
        return item;
    }
    DesignItem moved;
    applyChange(QStringLiteral("移动对象"), {}, [&] {
        auto &from = m_report.page.bands[item.band].objects;
        std::unique_ptr<ReportObject> o = std::move(from[item.object]);
        from.erase(from.begin() + item.object);
        o->geometry.moveTopLeft(QPointF(qMax(0.0, position.x()), qMax(0.0, position.y())));
        auto &to = m_report.page.bands[target].objects;
        to.push_back(std::move(o));
        moved = DesignItem{target, int(to.size()) - 1};
        m_selection = {moved};
        return true;
    });
    return moved;
}

bool ReportDesigner::setObjectText(const DesignItem &item, const QString &text)
{
    const ReportObject *o = object(item);
    if (!o || (o->kind() != ObjectKind::Text && o->kind() != ObjectKind::Barcode))
        return false;
    return editObject(item, QStringLiteral("修改文本"), [text](ReportObject &obj) {
        if (obj.kind() == ObjectKind::Text)
            static_cast<TextObject &>(obj).text = text;
        else
            static_cast<BarcodeObject &>(obj).text = text;
    });
}

bool ReportDesigner::setObjectFont(const DesignItem &item, const ReportFont &font)
{
    const ReportObject *o = object(item);
    if (!o || (o->kind() != ObjectKind::Text && o->kind() != ObjectKind::Barcode))
        return false;
    return editObject(item, QStringLiteral("字体"), [font](ReportObject &obj) {
        if (obj.kind() == ObjectKind::Text)
            static_cast<TextObject &>(obj).font = font;
        else
            static_cast<BarcodeObject &>(obj).font = font;
    });
}

bool ReportDesigner::setObjectAlignment(const DesignItem &item, Qt::Alignment alignment)
{
    const ReportObject *o = object(item);
    if (!o || o->kind() != ObjectKind::Text)
        return false;
    return editObject(item, QStringLiteral("对齐"),
                      [alignment](ReportObject &obj) { static_cast<TextObject &>(obj).alignment = alignment; });
}

bool ReportDesigner::setObjectFrame(const DesignItem &item, const FrameStyle &frame)
{
    const ReportObject *o = object(item);
    if (!o || o->kind() != ObjectKind::Text)
        return false;
    return editObject(item, QStringLiteral("边框"), [frame](ReportObject &obj) { static_cast<TextObject &>(obj).frame = frame; });
}

bool ReportDesigner::setObjectFormat(const DesignItem &item, const DisplayFormat &format)
{
    const ReportObject *o = object(item);
    if (!o || o->kind() != ObjectKind::Text)
        return false;
    return editObject(item, QStringLiteral("显示格式"),
                      [format](ReportObject &obj) { static_cast<TextObject &>(obj).format = format; });
}

bool ReportDesigner::editBand(int bandIndex, const QString &undoText, const std::function<void(ReportBand &)> &change,
                              const QString &mergeKey)
{
    return applyChange(undoText, mergeKey, [&] {
        if (!band(bandIndex))
            return false;
        change(m_report.page.bands[bandIndex]);
        return true;
    });
}

bool ReportDesigner::setBandHeight(int bandIndex, double height)
{
    return editBand(bandIndex, QStringLiteral("区域高度"), [height](ReportBand &b) { b.height = qMax(0.0, height); });
}

bool ReportDesigner::editReport(const QString &undoText, const std::function<void(Report &)> &change,
                                const QString &mergeKey)
{
    return applyChange(undoText, mergeKey, [&] {
        change(m_report);
        return true;
    });
}

bool ReportDesigner::deleteSelection()
{
    if (m_selection.isEmpty())
        return false;
    return applyChange(QStringLiteral("删除"), {}, [&] {
        QList<DesignItem> items = m_selection;
        std::sort(items.begin(), items.end(), [](const DesignItem &a, const DesignItem &b) {
            return a.band != b.band ? a.band > b.band : a.object > b.object;
        });
        for (const DesignItem &i : items) {
            if (i.isBand()) {
                m_report.page.bands.removeAt(i.band);
            } else if (object(i)) {
                auto &objects = m_report.page.bands[i.band].objects;
                objects.erase(objects.begin() + i.object);
            }
        }
        m_selection.clear();
        return true;
    });
}

DesignItem ReportDesigner::insertField(const QString &expression)
{
    const DesignItem cur = currentObject();
    if (const ReportObject *o = object(cur); o && o->kind() == ObjectKind::Table) {
        // A field of the table's dataset becomes its next column.
        const auto refs = fieldReferences(expression);
        const auto &table = static_cast<const TableObject &>(*o);
        if (refs.size() == 1 && refs.first().first.compare(table.dataset, Qt::CaseInsensitive) == 0) {
            const QString field = refs.first().second;
            editObject(cur, QStringLiteral("添加列"), [field](ReportObject &obj) {
                TableColumn c;
                c.field = field;
                c.title = field;
                static_cast<TableObject &>(obj).columns.append(c);
            });
            return cur;
        }
    }
    if (const ReportObject *o = object(cur); o && (o->kind() == ObjectKind::Text || o->kind() == ObjectKind::Barcode)) {
        if (!m_panel->insertIntoText(expression)) {
            const QString text = o->kind() == ObjectKind::Text ? static_cast<const TextObject &>(*o).text
                                                               : static_cast<const BarcodeObject &>(*o).text;
            setObjectText(cur, text + expression);
        }
        return cur;
    }
    int target = -1;
    if (!m_selection.isEmpty())
        target = m_selection.first().band;
    if (target < 0)
        target = findBand(BandType::MasterData);
    if (target < 0 && bandCount() > 0)
        target = 0;
    if (target < 0) {
        reportError(QStringLiteral("报表中还没有区域，请先添加区域。"));
        return {};
    }
    // Right of the objects on the band's first line, when there is room.
    const ReportBand &b = m_report.page.bands.at(target);
    double x = 0;
    for (const auto &o : b.objects)
        if (o->geometry.top() < 1)
            x = qMax(x, o->geometry.right());
    if (x + 30 > m_report.page.printableRect().width())
        x = 0;
    return insertFieldAt(target, QPointF(x, 0), expression);
}

DesignItem ReportDesigner::insertFieldAt(int bandIndex, const QPointF &position, const QString &expression)
{
    const ReportBand *b = band(bandIndex);
    if (!b)
        return {};
    auto t = std::make_unique<TextObject>();
    const double h = qMin(6.0, qMax(3.0, b->height - position.y()));
    t->geometry = QRectF(position, QSizeF(30, h));
    t->text = expression;
    return addObject(bandIndex, std::move(t));
}

// --- save, preview, close --------------------------------------------------------------

bool ReportDesigner::save()
{
    QString path = m_report.fileName();
    if (path.isEmpty()) {
        const QString proposed =
            m_proposedPath.isEmpty() ? reportTemplatePath(QStringLiteral("report1.fr3")) : m_proposedPath;
        path = fileDialog(FileDialogKind::SaveTemplate, proposed);
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            path += QStringLiteral(".fr3");
    }
    Report out = m_report;
    if (out.name.isEmpty())
        out.name = QFileInfo(path).completeBaseName();
    if (!out.save(path)) {
        // QSaveFile: nothing of the old file is lost.
        prompt().information(QStringLiteral("报表保存失败！\n%1").arg(out.errorString()), kTitleSystem,
                             PromptIcon::Error);
        return false;
    }
    m_report.name = out.name;
    m_report.setFileName(path);
    m_proposedPath = path;
    m_undo->setClean();
    updateTitle();
    if (m_selection.isEmpty())
        m_panel->rebuild();
    return true;
}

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

void designTemplate(const QString &path, const QList<QPair<QString, ReportDataset>> &datasets, QWidget *parent)
{
    ReportDesigner designer(parent);
    for (const auto &d : datasets)
        designer.setDataset(d.first, d.second);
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
        return save();
    case PromptAnswer::No:
        return true;
    case PromptAnswer::Cancel:
        return false;
    }
    return false;
}

} // namespace jxc::report
