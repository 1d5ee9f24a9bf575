// The report designer: a window that edits a report template
// (report/<name>.fr3) and saves it back under its name.
//
// The page is shown to scale with its bands stacked from the top margin, each
// under a caption strip; objects are added from the palette, selected, moved
// and resized with the mouse or the keyboard (arrows move by 1 mm, Ctrl+arrows
// by 0.1 mm, Shift+arrows resize, Del deletes), and edited in the property
// panel. Fields of the bound datasets, the report's variables and the system
// values are inserted from the field list (double click, or drag onto a band).
// Every change is one step of the undo stack.
//
// Every command of the window is a public method as well, so that code (and
// tests) can drive the designer without a mouse.
#pragma once

#include "report/reportengine.h"
#include "report/reportmodel.h"

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;
class QUndoStack;

namespace jxc::report {

class DesignCanvas;
class DesignFieldTree;
class DesignPropertyPanel;

// One selectable thing of the page: an object (band index, object index) or
// a band itself (object -1).
struct DesignItem {
    int band = -1;
    int object = -1;

    bool isValid() const { return band >= 0; }
    bool isBand() const { return band >= 0 && object < 0; }
    bool isObject() const { return band >= 0 && object >= 0; }
    bool operator==(const DesignItem &) const = default;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // --- hooks (tests replace them so that nothing blocks) ------------------
    enum class FileDialogKind { SaveTemplate, OpenPicture };
    // Asks for a file name; '' when cancelled. `proposed` is the path offered.
    using FileDialog = std::function<QString(QWidget *parent, FileDialogKind kind, const QString &proposed)>;
    // Shows a laid-out report.
    using PreviewShower = std::function<void(const PreparedReport &report, QWidget *parent)>;
    // Install a hook; an empty function restores the default. Returns the previous one.
    static FileDialog setFileDialog(FileDialog dialog);
    static PreviewShower setPreviewShower(PreviewShower shower);

    // --- the template -------------------------------------------------------
    // Opens a template file. A missing file opens an empty report without a
    // file name (its save asks for one, proposing `path`) and says nothing;
    // a file that cannot be read is reported and opens the same way. False
    // when the file could not be read.
    bool openFile(const QString &path);
    const Report &report() const { return m_report; }
    // The file the template is saved to; '' for a new report.
    QString fileName() const { return m_report.fileName(); }
    // The path a save of a report without file name proposes.
    QString proposedPath() const { return m_proposedPath; }
    void setProposedPath(const QString &path) { m_proposedPath = path; }

    // Binds a dataset: its fields are listed for insertion and the preview
    // shows its rows. Datasets stay bound when another file is opened.
    void setDataset(const QString &name, const ReportDataset &data);
    // Every dataset the field list offers: the bound ones, then the ones the
    // template refers to.
    QStringList datasetNames() const;
    // The fields listed under a dataset: its own fields, then the fields the
    // template reads from it.
    QStringList datasetFields(const QString &dataset) const;

    // --- addressing ---------------------------------------------------------
    int bandCount() const { return int(m_report.page.bands.size()); }
    const ReportBand *band(int index) const;
    const ReportObject *object(const DesignItem &item) const;
    // The first band of a type, -1 when there is none.
    int findBand(BandType type) const;
    // The first object of a band whose text (text or barcode) contains
    // `text`, searching every band when `band` is -1; invalid when none.
    DesignItem findText(const QString &text, int band = -1) const;

    // --- selection ----------------------------------------------------------
    QList<DesignItem> selection() const { return m_selection; }
    void select(const DesignItem &item, bool extend = false);
    void setSelection(const QList<DesignItem> &items);
    void clearSelection();
    // The one selected object, or an invalid item.
    DesignItem currentObject() const;

    // --- commands (each one undo step; false when nothing changed) ----------
    // Adds an object of a kind with the designer's defaults (the program's
    // font, 10 pt) at `geometry` (mm, in the band) and selects it.
    DesignItem addObject(int band, ObjectKind kind, const QRectF &geometry);
    DesignItem addObject(int band, std::unique_ptr<ReportObject> object);
    // Adds a band of a type where that type belongs (report title first, page
    // footer last, group header before and group footer after the master
    // band) and selects it. Returns its index.
    int addBand(BandType type, double height = 0);
    // Moves an object by `delta` mm; it stays within its band's left and top
    // edges.
    bool moveObject(const DesignItem &item, const QPointF &delta);
    bool moveSelection(const QPointF &delta);
    // Resizes the selected objects by `delta` mm (width, height; at least 0).
    bool resizeSelection(const QSizeF &delta);
    bool setObjectGeometry(const DesignItem &item, const QRectF &geometry);
    // Moves an object into another band at `position` (mm in that band).
    DesignItem moveObjectToBand(const DesignItem &item, int band, const QPointF &position);
    // The text of a text or barcode object.
    bool setObjectText(const DesignItem &item, const QString &text);
    bool setObjectFont(const DesignItem &item, const ReportFont &font);
    bool setObjectAlignment(const DesignItem &item, Qt::Alignment alignment);
    bool setObjectFrame(const DesignItem &item, const FrameStyle &frame);
    bool setObjectFormat(const DesignItem &item, const DisplayFormat &format);
    // Any change of an object; `mergeKey` (when not empty) makes consecutive
    // changes with the same key one undo step (typing in the panel).
    bool editObject(const DesignItem &item, const QString &undoText,
                    const std::function<void(ReportObject &)> &change, const QString &mergeKey = {});
    bool setBandHeight(int band, double height);
    bool editBand(int band, const QString &undoText, const std::function<void(ReportBand &)> &change,
                  const QString &mergeKey = {});
    // Page settings, name, description.
    bool editReport(const QString &undoText, const std::function<void(Report &)> &change,
                    const QString &mergeKey = {});
    // Deletes the selected objects, or the selected band with its objects.
    bool deleteSelection();
    // Inserts an expression ("[frxDBDataset1."g_name"]", "[jhDate]", ...):
    // into the selected text object (at the panel editor's cursor); as a new
    // column of the selected table when it is a field of the table's dataset;
    // else as a new text object in the selected band (or the first master
    // band, or the first band).
    DesignItem insertField(const QString &expression);
    // A new text object holding `expression` at `position` (mm in the band).
    DesignItem insertFieldAt(int band, const QPointF &position, const QString &expression);

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    QUndoStack *undoStack() const { return m_undo; }
    // True when the template differs from its last save (or load).
    bool isModified() const;

    // Saves to the file name; a report without one asks for a name first
    // (proposing proposedPath()). The file is written whole or not at all: a
    // failed save is reported and leaves the old file as it was. False when
    // cancelled or failed.
    bool save();
    // Lays the template out with the bound datasets and shows it.
    void preview();

    // Asks "是否保存对报表的修改？" when modified: yes saves (closing only when
    // that worked), no discards, cancel stays. True when the window may close.
    bool maybeSave();

    // --- view ---------------------------------------------------------------
    double zoom() const;
    void setZoom(double zoom);
    DesignCanvas *canvas() const { return m_canvas; }
    DesignPropertyPanel *propertyPanel() const { return m_panel; }

public Q_SLOTS:
    void reject() override;  // Esc and the close button: asks about unsaved changes

Q_SIGNALS:
    void modelChanged();
    void selectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class DesignCommand;
    friend class DesignCanvas;
    friend class DesignPropertyPanel;

    struct Snapshot {
        QByteArray xml;
        QList<DesignItem> selection;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);
    bool applyChange(const QString &undoText, const QString &mergeKey, const std::function<bool()> &change);
    ReportObject *objectRef(const DesignItem &item);
    void sanitizeSelection();
    void modelUpdated();
    void updateTitle();
    void updateActions();
    void refreshFieldTree();
    void buildUi();
    void connectCanvas();
    // The file dialog hook, or the Qt dialog.
    QString fileDialog(FileDialogKind kind, const QString &proposed);
    void reportError(const QString &text);
    QStringList boundDatasets() const;

    Report m_report;
    QString m_proposedPath;
    QStringList m_boundDatasets;  // in the order they were bound
    QList<DesignItem> m_selection;
    QUndoStack *m_undo = nullptr;
    QString m_fieldSignature;

    DesignCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    DesignPropertyPanel *m_panel = nullptr;
    DesignFieldTree *m_fields = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_palette = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_actSave = nullptr;
    QAction *m_actUndo = nullptr;
    QAction *m_actRedo = nullptr;
    QAction *m_actDelete = nullptr;
    QList<QAction *> m_toolActions;
};

// Chinese name of a band type as the designer shows it ("页眉", "主数据"...).
QString bandTypeTitle(BandType type);

// How windows open a template in the designer ("报表设计", "条码设置"): the
// file is read from disk, the datasets are bound while designing, and the
// designer runs modally until the operator closes it.
void designTemplate(const QString &path, const QList<QPair<QString, ReportDataset>> &datasets,
                    QWidget *parent = nullptr);
// How designTemplate runs the designer once it holds the template: shown
// maximized and modal unless replaced (tests inspect and drive it instead).
// An empty function restores the default. Returns the previous one.
using DesignerRunner = std::function<void(ReportDesigner &designer)>;
DesignerRunner setDesignerRunner(DesignerRunner runner);

} // namespace jxc::report
