#include "ui/datagrid.h"

#include "core/base/errorhandler.h"
#include "core/base/formats.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/gridmodel.h"
#include "ui/gridview.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <bit>
#include <cstdlib>

namespace jxc {

// --- the grid ------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new GridModel(this);
    m_view = new GridView(this);
    // The view is named after the grid: "cxGrid2" has the view "cxGrid2View".
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString &name) { m_view->setObjectName(name + QStringLiteral("View")); });
    setObjectName(QStringLiteral("cxGrid"));
    auto *header = new BandedHeader(this, m_view);
    m_view->setHorizontalHeader(header);
    m_view->setModel(m_model);
    // The grid's own selection, which can stand for every row without reading them.
    QItemSelectionModel *qtSelection = m_view->selectionModel();
    m_selection = new GridSelection(m_model, m_view);
    m_view->setSelectionModel(m_selection);
    delete qtSelection;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The grid takes the focus a window gives it onto its rows.
    setFocusProxy(m_view);
    setFocusPolicy(m_view->focusPolicy());

    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    fitRowsToFont();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(16);

    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    auto repaintFooter = [this] { m_view->footer()->update(); };
    connect(header, &QHeaderView::sectionResized, this, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, this, [this, header] {
        m_view->footer()->update();
        header->viewport()->update();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1); });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowDoubleClicked(index.row()); });
    connect(m_model, &GridModel::reloaded, this, &DataGrid::afterReload);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (measureRows(first, last))
            fitColumns();
    });
}

void DataGrid::fitRowsToFont()
{
    // Rows as high as the view's font needs; the minimum first, so the
    // default is never held below an older, larger minimum.
    const int text = m_view->fontMetrics().height();
    QHeaderView *rows = m_view->verticalHeader();
    rows->setMinimumSectionSize(text + 4);
    rows->setDefaultSectionSize(text + 8);
}

void DataGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A font given after the grid was built (a window's larger font, a
        // system font change) resizes the rows, the header and the footer.
        fitRowsToFont();
        m_view->relayout();
        fitColumns();
    }
}

DataGrid::~DataGrid()
{
    // The view goes first: hiding it still asks the columns about bands and footers.
    delete m_view;
    m_view = nullptr;
    qDeleteAll(m_columns);
    m_columns.clear();
}

QTableView *DataGrid::view() const { return m_view; }

// --- columns ----------------------------------------------------------------------------------------

GridColumn *DataGrid::addColumn(const QString &field, const QString &caption, int width)
{
    auto *c = new GridColumn(this, int(m_columns.size()), field, caption, std::max(1, width));
    m_columns.append(c);
    m_model->columnInserted(c->index());
    m_view->setColumnWidth(c->index(), baseWidth(c));
    fitColumns();
    return c;
}

GridColumn *DataGrid::column(const QString &field) const
{
    for (GridColumn *c : m_columns) {
        if (c->field().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

GridColumn *DataGrid::columnAt(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

QList<GridColumn *> DataGrid::visibleColumns() const
{
    QList<GridColumn *> list;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        GridColumn *c = columnAt(logical);
        if (c && c->isVisible())
            list << c;
    }
    return list;
}

int DataGrid::visualIndex(const QString &field) const
{
    const GridColumn *c = column(field);
    return c ? m_view->horizontalHeader()->visualIndex(c->index()) : -1;
}

void DataGrid::moveColumn(const QString &field, int visualIndex)
{
    const GridColumn *c = column(field);
    if (!c)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    header->moveSection(header->visualIndex(c->index()), std::clamp(visualIndex, 0, header->count() - 1));
}

void DataGrid::setColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    fitColumns();
}

int DataGrid::baseWidth(const GridColumn *column) const
{
    return std::max(column->m_designWidth, column->minimumWidth());
}

void DataGrid::fitColumns()
{
    const QList<GridColumn *> visible = visibleColumns();
    const int available = m_view->viewport()->width();
    if (visible.isEmpty())
        return;
    QList<GridColumn *> remarks;
    for (GridColumn *c : visible) {
        if (c->content() == GridColumn::Content::Remark)
            remarks << c;
    }
    if (!m_autoWidth) {
        // Columns keep the widths given to them (or dragged wider), never
        // narrower than their content; remarks stretch into the spare width.
        int used = 0;
        for (GridColumn *c : visible) {
            if (remarks.contains(c))
                continue;
            const int w = std::max(m_view->columnWidth(c->index()), baseWidth(c));
            if (w != m_view->columnWidth(c->index()))
                m_view->setColumnWidth(c->index(), w);
            used += w;
        }
        int spare = available - used;
        for (int i = 0; i < remarks.size(); ++i) {
            GridColumn *c = remarks.at(i);
            const int share = spare / int(remarks.size() - i);
            const int w = std::max(baseWidth(c), share);
            spare -= w;
            m_view->setColumnWidth(c->index(), w);
        }
        return;
    }
    if (available <= 0)
        return;
    // Auto width: every column gets at least its base width; what is left
    // goes to the text columns (names, remarks) in the ratio of their
    // designed widths, or to every column when there is none: key columns
    // already show their content whole. When the bases do not fit, the grid
    // scrolls.
    int bases = 0;
    QList<GridColumn *> texts;
    for (GridColumn *c : visible) {
        bases += baseWidth(c);
        if (c->content() == GridColumn::Content::Text || c->content() == GridColumn::Content::Remark)
            texts << c;
    }
    int spare = std::max(0, available - bases);
    const QList<GridColumn *> takers = texts.isEmpty() ? visible : texts;
    int takerDesigns = 0;
    for (const GridColumn *c : takers)
        takerDesigns += c->m_designWidth;
    int given = 0;
    for (int i = 0; i < visible.size(); ++i) {
        GridColumn *c = visible.at(i);
        int w = baseWidth(c);
        if (takers.contains(c) && takerDesigns > 0) {
            const bool last = c == takers.last();
            const int extra = last ? spare - given : spare * c->m_designWidth / takerDesigns;
            given += extra;
            w += extra;
        }
        m_view->setColumnWidth(c->index(), w);
    }
}

void DataGrid::measureRows()
{
    for (GridColumn *c : std::as_const(m_columns))
        c->m_dataWidth = 0;
    measureRows(0, m_model->rowCount() - 1);
}

bool DataGrid::measureRows(int first, int last)
{
    // The widest loaded text of each key column (the first rows are enough:
    // key texts of one kind hardly differ in width). Rows fetched later are
    // measured as they come.
    bool grew = false;
    for (GridColumn *c : std::as_const(m_columns)) {
        const int w = std::max(c->m_dataWidth, measuredWidth(c, first, last));
        grew |= w > c->m_dataWidth;
        c->m_dataWidth = w;
    }
    return grew;
}

void DataGrid::measureColumn(GridColumn *column)
{
    // A column that became a key column or visible after its rows came (a
    // format given once a search has run) measures the rows it shows now.
    column->m_dataWidth = measuredWidth(column, 0, m_model->rowCount() - 1);
}

int DataGrid::measuredWidth(const GridColumn *column, int first, int last)
{
    constexpr int maxRows = 500;
    last = std::min(last, maxRows - 1);
    const GridColumn::Content k = column->content();
    if (first > last || k == GridColumn::Content::Text || k == GridColumn::Content::Remark || !column->isVisible())
        return 0;
    int w = 0;
    for (int r = first; r <= last; ++r)
        w = std::max(w, textWidth(m_model->data(m_model->index(r, column->index()), Qt::DisplayRole).toString()));
    return w;
}

namespace {

// The width of `text` in `widget`'s font, kept in `widths` while that font stays.
int keptTextWidth(const QWidget *widget, QHash<QString, int> &widths, QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (widget->font() != font) {
        widths.clear();
        font = widget->font();
    }
    if (const auto it = widths.constFind(text); it != widths.cend())
        return *it;
    // Bounded: a long browse through distinct texts starts the cache afresh.
    constexpr qsizetype maxTexts = 20000;
    if (widths.size() >= maxTexts)
        widths.clear();
    const int w = widget->fontMetrics().horizontalAdvance(text);
    widths.insert(text, w);
    return w;
}

} // namespace

int DataGrid::textWidth(const QString &text) { return keptTextWidth(m_view, m_textWidths, m_textWidthFont, text); }

int DataGrid::headerTextWidth(const QString &text)
{
    return keptTextWidth(m_view->horizontalHeader(), m_headerTextWidths, m_headerTextWidthFont, text);
}

void DataGrid::columnChanged(GridColumn *column, bool footerOnly)
{
    if (!footerOnly) {
        m_model->columnsChanged();
        measureColumn(column);
        fitColumns();
    }
    m_view->relayout();
    m_view->horizontalHeader()->viewport()->update();
    m_view->footer()->update();
    scheduleFooter();
}

// --- source -----------------------------------------------------------------------------------------

void DataGrid::setUniqueKey(const QString &orderKey) { m_model->setUniqueKey(orderKey); }

void DataGrid::setUniqueField(const QString &field) { m_model->setUniqueField(field); }

void DataGrid::setQuery(const QString &sql, const QVariantList &binds) { setQuery(db::conn(), sql, binds); }

void DataGrid::setQuery(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    // A list over a long period may take a while to read.
    const WaitCursor wait;
    try {
        m_model->setQuery(database, sql, binds);
    } catch (const OperationCancelled &) {
        // The operator stopped a long search: the grid stays empty and usable.
    }
}

void DataGrid::setFewRows(bool few) { m_model->setFewRows(few); }

void DataGrid::setRows(const QStringList &fields, const QList<QVariantList> &rows) { m_model->setRows(fields, rows); }

void DataGrid::reload()
{
    const WaitCursor wait;
    try {
        m_model->reload();
    } catch (const OperationCancelled &) {
    }
}

void DataGrid::clearData() { m_model->clearSource(); }

QString DataGrid::sql() const { return m_model->sql(); }

QStringList DataGrid::fields() const { return m_model->fields(); }

void DataGrid::afterReload()
{
    measureRows();
    fitColumns();
    if (m_model->rowCount() > 0) {
        int first = 0;
        if (const QList<GridColumn *> visible = visibleColumns(); !visible.isEmpty())
            first = visible.first()->index();
        m_view->selectionModel()->setCurrentIndex(m_model->index(0, first),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_view->relayout();
    m_view->footer()->update();
    scheduleFooter();
    Q_EMIT reloaded();
}

// --- rows ----------------------------------------------------------------------------------------------

int DataGrid::rowCount() const { return int(m_model->totalCount()); }

bool DataGrid::isEmpty() const { return m_model->rowCount() == 0; }

QVariant DataGrid::value(int row, const QString &field) const
{
    const int f = m_model->fieldIndex(field);
    if (f < 0 || !m_model->fetchUpTo(row))
        return QVariant();
    return m_model->rawValue(row, f);
}

QString DataGrid::text(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (m_model->isBoolField(m_model->fieldIndex(field)) && !v.isNull())
        return db::boolText(v);
    return db::valueText(v);
}

QString DataGrid::displayText(int row, const QString &field) const
{
    const GridColumn *c = column(field);
    if (!c)
        return text(row, field);
    return m_model->displayText(c->index(), value(row, field));
}

QString DataGrid::shownText(int row, const QString &field) const
{
    const GridColumn *c = column(field);
    if (!c || !m_model->fetchUpTo(row))
        return QString();
    return m_view->shownText(m_model->index(row, c->index()));
}

int DataGrid::currentRow() const
{
    const QModelIndex idx = m_view->currentIndex();
    return idx.isValid() ? idx.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (!m_model->fetchUpTo(row))
        return;
    int col = std::max(0, m_view->currentIndex().column());
    if (m_columns.isEmpty())
        col = 0;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(m_model->index(row, col));
}

QVariant DataGrid::currentValue(const QString &field) const
{
    const int row = currentRow();
    return row < 0 ? QVariant() : value(row, field);
}

QString DataGrid::currentText(const QString &field) const
{
    const int row = currentRow();
    return row < 0 ? QString() : text(row, field);
}

QList<int> DataGrid::selectedRows() const
{
    // The count first: computing it may fetch rows (a filtered select that
    // is short is fetched whole), which then come selected.
    const qint64 total = m_selection->allRows() ? m_model->totalCount() : 0;
    QList<int> rows;
    for (const QModelIndex &idx : m_selection->selectedRows())
        rows << idx.row();
    std::sort(rows.begin(), rows.end());
    for (qint64 r = m_model->fetchedCount(); r < total; ++r)
        rows << int(r);
    return rows;
}

bool DataGrid::allRowsSelected() const { return m_selection->allRows(); }

qint64 DataGrid::selectedCount() const
{
    const qint64 total = m_selection->allRows() ? m_model->totalCount() : 0;  // first, as in selectedRows()
    return m_selection->selectedRows().size() + std::max<qint64>(0, total - m_model->fetchedCount());
}

void DataGrid::forEachSelectedRow(const QStringList &fields, const RowVisitor &f, const QString &label) const
{
    visitRows(fields, f, label, true);
}

void DataGrid::forEachRow(const QStringList &fields, const RowVisitor &f, const QString &label) const
{
    visitRows(fields, f, label, false);
}

void DataGrid::visitRows(const QStringList &fields, const RowVisitor &f, const QString &label, bool selectedOnly) const
{
    QVector<int> fieldOf;
    for (const QString &name : fields)
        fieldOf << m_model->fieldIndex(name);
    const auto valuesOf = [&fieldOf](const QVector<QVariant> &row) {
        QVariantList values;
        values.reserve(fieldOf.size());
        for (int f : fieldOf)
            values << (f >= 0 && f < row.size() ? row.at(f) : QVariant());
        return values;
    };
    ProgressScope progress(label, selectedOnly ? selectedCount() : m_model->totalCount());
    progress.step(0);
    qint64 done = 0;
    if (selectedOnly && !m_selection->allRows()) {
        // Only fetched rows can be selected: no statement runs.
        for (int r : selectedRows()) {
            QVariantList values;
            values.reserve(fieldOf.size());
            for (int field : std::as_const(fieldOf))
                values << m_model->rawValue(r, field);
            f(r, values);
            progress.step(++done);
        }
        return;
    }
    // Rows fetched when the pass begins follow the selection; the rest are
    // selected by the select-all.
    const int fetched = m_model->fetchedCount();
    m_model->forEachRow([&](int r, const QVector<QVariant> &row) {
        if (selectedOnly && r < fetched && !m_selection->isRowSelected(r, QModelIndex()))
            return;
        f(r, valuesOf(row));
        progress.step(++done);
    });
}

void DataGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool DataGrid::multiSelect() const { return m_view->selectionMode() == QAbstractItemView::ExtendedSelection; }

// --- filter and sort ---------------------------------------------------------------------------------

void DataGrid::setFilter(const GridFilter &filter)
{
    try {
        m_model->setFilter(filter);
    } catch (const OperationCancelled &) {
    }
}

void DataGrid::clearFilter() { setFilter(GridFilter()); }

GridFilter DataGrid::filter() const { return m_model->filter(); }

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
    const GridColumn *c = field.isEmpty() ? nullptr : column(field);
    m_view->horizontalHeader()->setSortIndicator(c ? c->index() : -1, order);
    if (m_sortMode == SortMode::InView) {
        try {
            m_model->setSort(field, order);
        } catch (const OperationCancelled &) {
        }
    } else
        Q_EMIT sortRequested(field, order);
}

void DataGrid::headerClicked(int logical)
{
    const GridColumn *c = columnAt(logical);
    if (!c)
        return;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        sortBy(QString());
        return;
    }
    const bool again = m_sortField.compare(c->field(), Qt::CaseInsensitive) == 0;
    sortBy(c->field(), again && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// --- footer ------------------------------------------------------------------------------------------------

bool DataGrid::hasFooter() const
{
    for (const GridColumn *c : m_columns) {
        if (c->footerKind() != FooterKind::None)
            return true;
    }
    return false;
}

QStringList DataGrid::sumFields() const
{
    QStringList list;
    for (const GridColumn *c : m_columns) {
        if (c->footerKind() == FooterKind::Sum)
            list << c->field();
    }
    return list;
}

QString DataGrid::figureText(const GridColumn *c, double v) const
{
    // A footer's figure is asked for at every paint of the footer and every
    // fitting of the columns: its text is made once per value and pattern
    // (the value compared by its bits, so -0 and NaN keep their own text).
    const QString &format = c->footerFormat();
    KeptFigure &kept = m_footerFigures[c];
    if (!kept.text.isNull() && kept.format == format && std::bit_cast<quint64>(kept.value) == std::bit_cast<quint64>(v))
        return kept.text;
    kept.format = format;
    kept.value = v;
    kept.text = format.isEmpty() ? numberText(v) : formatFloat(format, v);
    return kept.text;
}

QString DataGrid::footerTextFor(const GridColumn *c, bool compute) const
{
    switch (c->footerKind()) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        if (c->m_footerValue)
            return figureText(c, *c->m_footerValue);
        return c->footerPrefix();
    case FooterKind::Count: {
        if (compute)
            m_model->ensureAggregates(sumFields());
        const std::optional<qint64> n = m_model->cachedCount();
        return n ? c->footerPrefix() + QString::number(*n) : c->footerPrefix();
    }
    case FooterKind::Sum: {
        if (compute)
            m_model->ensureAggregates(sumFields());
        const std::optional<double> s = m_model->cachedSum(c->field());
        if (!s)
            return QString();
        return figureText(c, *s);
    }
    }
    return QString();
}

QString DataGrid::footerText(const QString &field) const
{
    const GridColumn *c = column(field);
    return c ? footerTextFor(c, true) : QString();
}

QString DataGrid::shownFooterText(const QString &field) const
{
    const GridColumn *c = column(field);
    if (!c)
        return QString();
    m_model->ensureAggregates(sumFields());
    return m_view->footer()->shownText(c);
}

double DataGrid::sum(const QString &field) const { return m_model->sum(field); }

void DataGrid::scheduleFooter()
{
    if (m_footerScheduled || !hasFooter())
        return;
    m_footerScheduled = true;
    // The figures are computed once control is back in the event loop, so
    // the first rows show without waiting for a pass over every row.
    QTimer::singleShot(0, this, [this] {
        m_footerScheduled = false;
        updateFooterNow();
    });
}

void DataGrid::updateFooterNow()
{
    bool needsFigures = false;
    for (const GridColumn *c : m_columns)
        needsFigures |= c->footerKind() == FooterKind::Sum || c->footerKind() == FooterKind::Count;
    if (needsFigures && m_model->busy()) {
        // A statement of the grid is running (its progress lets this timer
        // in): the figures come once it is done.
        m_footerScheduled = true;
        QTimer::singleShot(50, this, [this] {
            m_footerScheduled = false;
            updateFooterNow();
        });
        return;
    }
    if (needsFigures && m_model->hasSource()) {
        try {
            m_model->ensureAggregates(sumFields());
        } catch (const OperationCancelled &) {
            // Stopped by the operator: the footers stay blank.
        } catch (const std::exception &e) {
            if (reportUnhandledError(classifyUnhandledError(e)))
                std::exit(1);
        }
    }
    // A figure wider than its column widens it.
    if (hasFooter())
        fitColumns();
    m_view->footer()->update();
}

// --- look, menu, clipboard -----------------------------------------------------------------------------

void DataGrid::setTextColorRule(ColorRule rule)
{
    m_colorRule = std::move(rule);
    m_view->viewport()->update();
}

QColor DataGrid::textColor(int row, const QString &field) const { return m_colorRule ? m_colorRule(row, field) : QColor(); }

bool DataGrid::hasBands() const
{
    for (const GridColumn *c : m_columns) {
        if (!c->band().isEmpty())
            return true;
    }
    return false;
}

void DataGrid::populateContextMenu(QMenu *menu, int row) const
{
    if (m_menuHook)
        m_menuHook(menu, row);
}

void DataGrid::copyCurrentCell() const
{
    const QModelIndex idx = m_view->currentIndex();
    const GridColumn *c = columnAt(idx.column());
    if (!idx.isValid() || !c)
        return;
    const int field = m_model->fieldIndex(c->field());
    const QString text = m_model->isBoolField(field) ? this->text(idx.row(), c->field())
                                                      : m_model->data(idx, Qt::DisplayRole).toString();
    QApplication::clipboard()->setText(text);
}

} // namespace jxc
