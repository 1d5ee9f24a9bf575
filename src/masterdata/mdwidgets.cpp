/*
 * Runs modal dialogs through a replaceable runner, paints spread captions, and builds, fills and
 * connects the import tables. Both fill routines put the tick in column 0 and an icon in column 1,
 * while column 3 holds a status text in the row table and a field combo in the column table;
 * connectImportTicks depends on these positions. Placing items emits itemChanged too, so once the
 * ticks are connected, the flag passed as filling has to be true during a fill.
 */
#include "masterdata/mdcommon.h"
#include "masterdata/sheetimportview.h"

#include "core/db/progress.h"
#include "ui/datagrid.h"
#include "ui/keyentry.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>

namespace jxc::masterdata {

namespace {

// The static is created on first use and returned by reference, so runDialog and setDialogRunner
// work on the same runner.
DialogRunner &dialogRunner()
{
    static DialogRunner runner;
    return runner;
}

} // namespace

int runDialog(QDialog *dialog)
{
    if (const DialogRunner &runner = dialogRunner())
        return runner(dialog);
    return dialog->exec();
}

DialogRunner setDialogRunner(DialogRunner runner)
{
    // The old runner is moved out before the slot is overwritten, so the caller can hand it back
    // later to restore it.
    DialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return previous;
}

void enterMovesFocus(QWidget *form)
{
    // Enter follows the tab order, and the tab order follows the form as it reads.
    orderTabsByPosition(form);
    enterMovesToNextField(form);
}

FormCaption::FormCaption(const QString &text, const QString &reference, QWidget *parent)
    : QLabel(text, parent), m_reference(reference)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// It takes two blanks in a row to spread a caption; one with single blanks is drawn as a plain
// label.
bool FormCaption::isSpread() const { return text().contains(QStringLiteral("  ")); }

QSize FormCaption::sizeHint() const
{
    const QSize natural = QLabel::sizeHint();
    if (!isSpread())
        return natural;
    // The width comes from the reference and not from the blanks in the text, so captions sharing
    // a reference and font get the same width.
    return {fontMetrics().horizontalAdvance(m_reference) + contentsMargins().left() + contentsMargins().right(),
            natural.height()};
}

void FormCaption::paintEvent(QPaintEvent *event)
{
    if (!isSpread()) {
        QLabel::paintEvent(event);
        return;
    }
    // Blanks are dropped and the remaining characters spread so that the first starts and the last
    // ends at the edges of the reference width. With characters 14 wide, a reference of five spans
    // 70; a caption of three inks 42, leaving 28 for two gaps of 14, so they start at 0, 28 and 56
    // and end at 70.
    QStringList glyphs;
    for (const QChar c : text()) {
        if (!c.isSpace())
            glyphs << QString(c);
    }
    const QFontMetrics fm = fontMetrics();
    int inked = 0;
    for (const QString &g : std::as_const(glyphs))
        inked += fm.horizontalAdvance(g);
    const int span = fm.horizontalAdvance(m_reference);
    // A single character has no gap, and the test avoids dividing by zero. A caption wider than
    // the reference gives a negative gap, which pushes its characters together.
    const double gap = glyphs.size() > 1 ? double(span - inked) / double(glyphs.size() - 1) : 0.0;
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge
    // before stepping back by the span.
    double x = r.right() + 1 - span;
    // drawText with a point takes the baseline, so the line is centred by its height and then
    // lowered by the ascent.
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    for (const QString &g : std::as_const(glyphs)) {
        p.drawText(QPointF(x, baseline), g);
        x += fm.horizontalAdvance(g) + gap;
    }
}

bool selectGridRow(DataGrid *grid, const QString &field, const QString &value)
{
    const int rows = grid->rowCount();
    for (int r = 0; r < rows; ++r) {
        // Compares the text the grid gives for the field; with duplicates the first row wins.
        if (grid->text(r, field) == value) {
            grid->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void fillImportRows(QTableWidget *table, qsizetype count, const std::function<ImportRowView(qsizetype)> &row)
{
    // The three icons once, not one per row.
    const QIcon icons[] = {table->style()->standardIcon(QStyle::SP_FileIcon),
                           table->style()->standardIcon(QStyle::SP_DialogApplyButton),
                           table->style()->standardIcon(QStyle::SP_MessageBoxCritical)};
    const Qt::ItemFlags textFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    struct Painting {
        QTableWidget *table;
        bool wasEnabled;
        // The destructor puts back the earlier state even when a cancel leaves the function by an
        // exception, and a table whose updates were already off stays that way.
        ~Painting() { table->setUpdatesEnabled(wasEnabled); }
    } painting{table, table->updatesEnabled()};
    table->setUpdatesEnabled(false);
    table->clearContents();
    // All rows exist before the first is filled, so after a cancel the rows not yet reached have
    // no items, and item() returns null for them.
    table->setRowCount(int(count));
    // Declared after the painting guard, so it is destroyed first and the progress ends before the
    // table's updates are restored.
    ProgressScope scope(kImportListingProgressText, count);
    for (qsizetype i = 0; i < count; ++i) {
        scope.step(i);
        const ImportRowView v = row(i);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(textFlags | Qt::ItemIsUserCheckable);
        tick->setCheckState(v.sele ? Qt::Checked : Qt::Unchecked);
        table->setItem(int(i), 0, tick);
        auto *icon = new QTableWidgetItem;
        icon->setFlags(textFlags);
        // 2 picks the apply icon and 3 the critical one; any other value falls back to the file
        // icon.
        icon->setIcon(icons[v.image == 2 ? 1 : v.image == 3 ? 2 : 0]);
        // Keeps the state number with the item, since it could not be read back from the icon.
        icon->setData(Qt::UserRole, v.image);
        table->setItem(int(i), 1, icon);
        auto *text = new QTableWidgetItem(v.text);
        text->setFlags(textFlags);
        table->setItem(int(i), 2, text);
        auto *status = new QTableWidgetItem(v.status);
        status->setFlags(textFlags);
        if (v.image == 3)
            status->setForeground(QColor(0xc0, 0, 0));
        else if (v.image == 2)
            status->setForeground(QColor(0, 0x80, 0));
        table->setItem(int(i), 3, status);
    }
}

void fillImportColumns(QTableWidget *table, const QList<SheetImport::Column> &columns,
                       const QList<SheetImport::Field> &fields, QObject *context,
                       const std::function<void(int, const QString &)> &setField,
                       const std::function<void(int)> &showField)
{
    const Qt::ItemFlags textFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QIcon columnIcon = table->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    table->setRowCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const SheetImport::Column &c = columns.at(i);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(textFlags | Qt::ItemIsUserCheckable);
        tick->setCheckState(c.sele ? Qt::Checked : Qt::Unchecked);
        table->setItem(i, 0, tick);
        auto *icon = new QTableWidgetItem;
        icon->setFlags(textFlags);
        icon->setIcon(columnIcon);
        table->setItem(i, 1, icon);
        auto *header = new QTableWidgetItem(c.header);
        header->setFlags(textFlags);
        table->setItem(i, 2, header);
        // A combo left by an earlier fill is used again and not connected a second time, so it
        // goes on calling the setField it was first given.
        auto *combo = qobject_cast<QComboBox *>(table->cellWidget(i, 3));
        if (!combo) {
            combo = new QComboBox(table);
            combo->setObjectName(QStringLiteral("comField%1").arg(i));
            table->setCellWidget(i, 3, combo);
            // activated is emitted only when the user picks an entry, so setting the combo from
            // code does not call setField.
            QObject::connect(combo, &QComboBox::activated, context,
                             [setField, combo, i] { setField(i, combo->currentData().toString()); });
        }
        // The blocker lasts to the end of this pass, so showField also runs with the combo's
        // signals held back.
        const QSignalBlocker block(combo);
        combo->clear();
        // The blank first entry carries an empty id, which setField receives when the user chooses
        // it.
        combo->addItem(QString(), QString());
        for (const SheetImport::Field &f : fields)
            combo->addItem(f.name, f.id);
        // Comes last because the combo must have its entries before one can be shown.
        showField(i);
    }
}

QTableWidget *importTable(QWidget *parent, const char *name, const QStringList &captions, int tickWidth)
{
    auto *t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(captions);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops text editing only; items flagged as checkable can still be ticked.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sections 0 and 1 are addressed directly, so captions needs at least two entries.
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    t->setColumnWidth(0, tickWidth);
    t->setColumnWidth(1, tickWidth);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void connectImportTicks(QTableWidget *columns, QTableWidget *rows, QObject *context, const bool *filling,
                        const std::function<void(int, bool)> &tickColumn, const std::function<void(int)> &showField,
                        const std::function<void(int, bool)> &tickRow)
{
    QObject::connect(columns, &QTableWidget::itemChanged, context,
                     [columns, filling, tickColumn, showField](QTableWidgetItem *item) {
                         // The flag is read through its pointer at each signal, so it must live as
                         // long as the connections. Changes to the other columns arrive here too
                         // and are ignored.
                         if (*filling || item->column() != 0)
                             return;
                         const int row = item->row();
                         const bool ticked = item->checkState() == Qt::Checked;
                         // The tick is reported first, so showField runs on the state that
                         // tickColumn leaves.
                         tickColumn(row, ticked);
                         showField(row);
                         if (ticked)
                             if (QWidget *w = columns->cellWidget(row, 3))
                                 w->setFocus();
                     });
    QObject::connect(rows, &QTableWidget::itemChanged, context, [filling, tickRow](QTableWidgetItem *item) {
        if (!*filling && item->column() == 0)
            tickRow(item->row(), item->checkState() == Qt::Checked);
    });
}

} // namespace jxc::masterdata
