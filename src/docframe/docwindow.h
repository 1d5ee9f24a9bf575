// DocWindow: the document window frame. Three tabs (entry, pending, query;
// room for more), built from a DocWindowDef: the entry tab composes the
// unsaved document (partner, date, warehouse, number, lines, money block,
// handler, note, barcode panel) and saves it; the pending tab lists, changes,
// deletes and audits saved documents; the query tab shows the kind's views
// of audited documents, cancels audits and starts whole-document returns.
// Keys: F2 adds goods on the entry tab and searches on the pending tab, F5
// saves (or confirms a visible partner panel), F9 adds a new goods item (or
// modifies the partner in the drop panel), Esc hides a panel or closes.
//
// The window is thin: what it reads, writes and checks is in DocEntry,
// DocPending, DocQuery, GoodsPicker and LineEditor. A window of a kind
// derives from it only to name its dialogs (browser, line dialog, audit
// dialog) and to add what the frame does not have.
#pragma once

#include "core/books/seendocument.h"
#include "docframe/docdescriptor.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::report {
class Report;
}

namespace jxc::docframe {

class GoodsBrowser;
class LineDialog;

class DocWindow : public QDialog {
    Q_OBJECT
public:
    explicit DocWindow(const DocWindowDef &def, QWidget *parent = nullptr);
    ~DocWindow() override;

    const DocWindowDef &def() const { return m_def; }
    const DocKind &kind() const { return m_def.kinds.at(m_kindIndex); }
    // The kind switch of a two-kind window: the entry and query tabs follow
    // the kind chosen (a new activation).
    void switchKind(int index);
    int kindIndex() const { return m_kindIndex; }
    // The kind of the pending document selected (its row's `kind`).
    const DocKind &pendingKind() const;
    DocEntry &entry() { return m_entry; }

    // --- state of the window (kept between activations) -------------------------
    QString skipNextActivation = QStringLiteral("0");
    FutureDateGuard futureDate;
    bool closeAllowed = true;

    // --- values of the entry tab ----------------------------------------------------
    QString number() const { return m_entry.number(); }
    QString partnerCode() const { return m_partnerSn; }  // the supplier or customer picked (gGhsSn, gKhSn)
    QString warehouseCode() const;
    QString warehouseInCode() const;  // two-warehouse kinds
    QDate documentDate() const;
    int lineCount() const;

    // --- routines shared by name across the windows ---------------------------------
    void formActivate();
    void openGridViewData(const QString &number);
    void updateBottomJe();
    void btnSearch2Click();
    void setShspList();
    // Keeps the stamps of the pending documents the list shows.
    void rememberPendingShown();
    void btnSearch3Click();
    void btnCxClick();  // "高级查询" of kinds with an advanced query
    void setDjDetailList();
    // Prepares the report of a document: flag "1" the unsaved one (values of
    // the entry tab), "2" a saved one (from the database).
    report::Report setPrinPara(const QString &number, const QString &flag);
    void show_Add_Form(bool pending = false);
    // Any browser of the kind (the gift browser) over the entry's document,
    // or the selected pending one.
    void showBrowser(GoodsBrowser *browser, bool pending);
    // The pending tab's selected document is on screen (tab 2 shown).
    bool pendingTabShown() const;
    // The partner drop panel of the entry tab, the filter panel of the others.
    bool partnerPanelShown() const;
    bool filterPanelShown() const;
    // The drop panel filtered again by its find box, the box focused.
    void refilterPartnerPanel();
    // The barcode edit and the received amount, for the kind's actions.
    double paidValue() const;
    void setPaidValue(double value);
    void setNoteText(const QString &text);

    // Before a kind's action replaces the unsaved lines (the kit issue): true
    // when there are none or the operator agrees to replace them.
    bool mayReplaceLines();

    // After a kind's action changed the unsaved lines: reload, buttons, totals.
    void refreshEntry() { refreshAfterEntryChange(); }
    DataGrid *entryGrid() const { return cxGridView; }
    QTabWidget *tabs() const { return cxPage; }
    // The outcome of the last save (F5, the close prompt's Yes).
    bool lastSaveSucceeded() const { return m_lastSaveOk; }

    // The current view of the query tab and the pending document selected.
    int currentView() const { return m_view; }
    qint64 currentPendingId() const;
    DataGrid *pendingGrid() const { return cxGrid2View; }
    // The pending documents as the list last showed them: an audit started
    // from the list runs in an AuditOfSeen over it.
    const SeenDocuments &seenPending() const { return m_seenPending; }

public Q_SLOTS:
    // Closing: the close prompt when the unsaved document has lines.
    void reject() override;
    void btnOKClick();         // "保存(F5)"
    void btnAddOldClick();     // "老商品添加(F2)"
    void btnAddNewClick();     // "新商品添加(F9)"
    void btnInOutClick();      // "单据导入"
    void btnModiClick();       // "修改"
    void btnDelClick();        // "删除"
    void btnPrinWClick();      // "打印单据(&W)"
    void btnPrinXClick();      // "预览单据(&X)"
    void tSptmReturn();        // Enter in the barcode edit
    void btnSeleGhsClick();    // the partner picker button
    void btnGhsOKClick();      // "确定(F5)" of the drop panel
    void btnGhsAddClick();
    void btnGhsModiClick();
    void btnUserClick();       // the handler picker
    // tab 2
    void btnChaKanClick();     // "查看单据"
    void btnDeleClick2();      // "删除单据"
    void btnPrin2Click();      // "打印"
    void btnCheckClick();      // "审核全部"
    void auditOneClick();      // "单据审核(&W)"
    void btnExportClick();     // "导出"
    void btnDateClick();       // "修改"
    void btnAddClick();        // "新增商品"
    void btnTab2ModiClick();   // "修改商品"
    void btnDeleClick();       // "删除商品"
    void btnSearchGhsClick();  // the filter panel
    void btnGhs2OKClick();
    // tab 3
    void btnChakan3Click();
    void btnPrin3Click();
    void btnExport3Click();
    void btnUnChkClick();
    void btnZdthClick();
    void showView(int view);

protected:
    // The dialogs of the kind; the frame's own when not overridden.
    virtual GoodsBrowser *createBrowser();
    virtual LineDialog *createLineDialog();
    // The line dialog of one line of the entry or pending tab (a gift line
    // has its own); nullptr: the frame's line dialog of the kind.
    virtual LineDialog *lineDialogForRow(const QVariantMap &line);
    // The audit of one pending document through the kind's dialog; without
    // one the document is audited directly.
    virtual void runAuditDialog(qint64 headerId);
    // The new-goods editor: returns the new goods code ('' when none).
    virtual QString runNewGoodsEditor();
    // A further tab after the query tab (the production windows' "综合查询");
    // returns its index. F2 on it runs searchExtraTab.
    int addExtraTab(QWidget *page, const QString &caption);
    virtual void searchExtraTab(int index);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The partner edits and find boxes hand Up, Down, PgUp, PgDn and Enter
    // to the panel they filter.
    bool eventFilter(QObject *watched, QEvent *event) override;

    GoodsBrowser *browser();
    LineDialog *lineDialog();
    // The dialogs of another kind of the window (a pending document of it).
    GoodsBrowser *browserFor(int kindIndex);
    LineDialog *lineDialogFor(int kindIndex);

private:
    void buildEntryTab(QWidget *tab);
    void buildPendingTab(QWidget *tab);
    void buildQueryTab(QWidget *tab);
    void buildPartnerPanels();
    void tabChanged(int index);
    void onF2();
    void onF5();
    void onF9();
    // What `key` runs before the frame's own handling, first that applies:
    // the kind's binding of the current tab alone; the button whose caption
    // names `key` where that caption stands (the shown partner or filter
    // panel, else the entry tab); the kind's every-tab binding. True when
    // something ran.
    bool runKey(int key);
    // The kind's binding of `key`: of the current tab alone when
    // `thisTabOnly`, else of the current tab or every tab.
    bool runKeyBinding(int key, bool thisTabOnly);
    bool runCaptionKey(int key);
    // The keys the captions of the panels and the entry tab name.
    QList<int> captionKeys() const;
    void applyEntryState(const EntryState &state);
    void showLineButtons();
    // The box a refused save named ('' or an unknown name: none) takes the keys.
    void focusRefusedField(const QString &field);
    // The warehouse combo is locked by the document's lines (`lines`: it has some).
    bool warehouseLocked(bool lines) const;
    void dateChanged();
    void dateLeft();
    void dateClosed();
    void filterPartnerPanel(const QString &text);
    void openPartnerPanel(bool clearFilter);
    void openFilterPanel(QLineEdit *target);
    void filterFilterPanel(const QString &text);
    void placePanels();
    // A list of a panel with rows has a current row (for Down and Enter).
    void keepCurrentRow(DataGrid *grid);
    // Hide the panel; the keys it held go back to the edit it fills.
    void closePartnerPanel();
    void closeFilterPanel();
    void fillEntryMenu(QMenu *menu, int row);
    void fillPendingMenu(QMenu *menu, int row);
    void fillPendingLinesMenu(QMenu *menu, int row);
    void fillQueryMenu(QMenu *menu, int row);
    void runLineDialog(const QString &mode, const QString &goods, qint64 rowId, bool pending,
                       const QVariantMap &line = QVariantMap());
    QDate pendingDate(const QVariantMap &pendingRow) const;
    // The document added lines go to: the pending one selected on tab 2 (of
    // kind `k`), or the entry tab's.
    TargetDocument lineDestination(const DocKind &k, bool pending);
    QString queryNumber() const;
    void refreshAfterEntryChange();
    bool confirmClose();
    void applyRules();

    DocWindowDef m_def;
    int m_kindIndex = 0;
    DocEntry m_entry;
    DocPending m_pending;
    SeenDocuments m_seenPending;
    DocQuery m_query;
    QString m_partnerSn;
    int m_view = 0;
    QMap<int, GoodsBrowser *> m_browsers;
    QMap<int, LineDialog *> m_lineDialogs;
    CodeComboBox *comKind = nullptr;
    CodeComboBox *comKind3 = nullptr;  // the query tab's kind
    QLabel *labelDate = nullptr;
    QLabel *labelCk = nullptr;
    // The kind's header fields (HeaderFieldDef) by name, and their values.
    QMap<QString, QWidget *> m_headerFields;
    QVariantMap headerFieldValues() const;
    void resetHeaderFields();
    bool m_switching = false;
    int pendingKindIndex() const;
    DocPending pendingOfCurrent() const { return DocPending(pendingKind()); }
    QLineEdit *m_filterTarget = nullptr;
    bool m_activating = false;
    bool m_lastSaveOk = false;
    bool m_partnerLocked = false;  // locked by the activation (whole-document return)
    bool m_browserLines = false;   // the goods browser added lines to the document being entered
    bool m_keepTotals = false;     // the activation's totals stand until a line changes
    QLabel *lSettle = nullptr;     // the fixed settlement text
    QList<QPushButton *> m_actionButtons;
    QList<QPushButton *> m_pendingActionButtons;
    void syncPendingActions();

    QTabWidget *cxPage = nullptr;
    QWidget *cxTab1 = nullptr;
    QWidget *cxTab2 = nullptr;
    QWidget *cxTab3 = nullptr;

    // tab 1
    KeywordEdit *tghs = nullptr;
    QToolButton *btnSeleGhs = nullptr;
    CodeComboBox *comDept = nullptr;
    DateEdit *dateCg = nullptr;
    CodeComboBox *comCk = nullptr;
    CodeComboBox *comCkIn = nullptr;  // two-warehouse kinds
    QLabel *jsn = nullptr;
    QPushButton *btnAddOld = nullptr;
    QPushButton *btnAddNew = nullptr;
    QPushButton *btnInOut = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnPrin = nullptr;
    QMenu *PopupMenu_Prin = nullptr;
    QAction *btnPrin_W = nullptr;
    QAction *btnPrin_X = nullptr;
    DataGrid *cxGridView = nullptr;
    DataGrid *cxGridView2 = nullptr;  // the second line table's lines
    KeywordEdit *tnote = nullptr;
    QLabel *labYfje = nullptr;
    QLabel *labSfje = nullptr;
    CurrencyEdit *tyfje = nullptr;
    CurrencyEdit *tsfje = nullptr;
    CodeComboBox *comJsfs = nullptr;
    CodeComboBox *comUser = nullptr;
    QToolButton *btnUser = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QFrame *RzPanel_Tm = nullptr;
    QLineEdit *tSptm = nullptr;
    QToolButton *btnPanelClose = nullptr;
    QFrame *RzPanelGhs = nullptr;
    KeywordEdit *tkey = nullptr;
    DataGrid *cxGridGhsView = nullptr;
    QPushButton *btnGhsAdd = nullptr;
    QPushButton *btnGhsModi = nullptr;
    QPushButton *btnGhsOK = nullptr;
    QPushButton *btnGhsExit = nullptr;

    // tab 2
    KeywordEdit *tchkKey = nullptr;
    KeywordEdit *tGhsName = nullptr;
    QToolButton *btnSearchGhs = nullptr;
    QPushButton *btnSearch2 = nullptr;
    DataGrid *cxGrid2View = nullptr;
    QLabel *ghsname = nullptr;
    DataGrid *cxGrid3View = nullptr;
    QPushButton *btn_ChaKan = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Exit = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Check = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Date = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnTab2Modi = nullptr;
    QPushButton *btnDele = nullptr;
    QFrame *RzPanel_Ghs2 = nullptr;
    QCheckBox *chkGhsAll = nullptr;
    QCheckBox *chkGhsCurr = nullptr;
    DataGrid *cxGrid4View = nullptr;
    QPushButton *btnGhs2OK = nullptr;
    QPushButton *btnGhs2Exit = nullptr;

    // tab 3
    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    QToolButton *btnMenu = nullptr;
    DatePresetMenu *PopupMenu_Date = nullptr;
    KeywordEdit *tGhsname3 = nullptr;
    QLabel *lDisp = nullptr;        // the key caption of kinds without partner
    KeywordEdit *tkey3 = nullptr;   // their key edit
    CodeComboBox *comCk3 = nullptr;    // two-warehouse kinds: query criteria
    CodeComboBox *comDeptcx = nullptr;  // the query's department box (kinds that have one)
    CodeComboBox *comCkIn3 = nullptr;
    QToolButton *btnGhsSele = nullptr;
    QPushButton *btnSearch3 = nullptr;
    QButtonGroup *m_viewGroup = nullptr;
    QStackedWidget *m_viewStack = nullptr;
    struct ViewWidgets {
        QRadioButton *radio = nullptr;
        QWidget *panel = nullptr;
        DataGrid *upper = nullptr;
        DataGrid *lower = nullptr;
        QLabel *label = nullptr;
    };
    QList<ViewWidgets> m_views;
    QPushButton *btn_Chakan3 = nullptr;
    QPushButton *btn_Exit3 = nullptr;
    QPushButton *btn_Prin3 = nullptr;
    QPushButton *btn_Export3 = nullptr;
    QPushButton *btn_Cx = nullptr;
    // What the advanced query chose: the handler and count box, and the
    // warehouse of kinds without the query's warehouse combos.
    QueryCriteria m_advanced;
    void clearAdvancedCriteria();
    // Two-warehouse kinds: shows the refusal when both warehouses are the same.
    bool sameWarehouses() const;
    QPushButton *btn_UnChk = nullptr;
    QPushButton *btn_Zdth = nullptr;

    // Enabled states of the menu items that follow rights.
    bool m_canAudit = false;
    bool m_canCancel = false;
    bool m_canDelete = false;
};

} // namespace jxc::docframe
