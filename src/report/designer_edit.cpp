// The designer's edits of its template: addressing bands and objects, the
// selection, the undo stack and the commands that change the template, each
// one undo step.
#include "report/designer.h"

#include "report/designer_canvas.h"
#include "report/designer_fields.h"
#include "report/designer_panel.h"

#include <QUndoStack>
#include <algorithm>

namespace jxc::report {

namespace {

// Where a band of a type goes among the others.
int bandRank(BandType type)
{
    // A lower number lies nearer the front of the band list. addBand only compares these ranks, so
    // their relative order matters and the exact values do not.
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
    // A type outside the cases is ranked like the master band.
    return 4;
}

// Used by addBand when the caller passes a height of zero or less; a positive height takes
// precedence.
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

} // namespace

// One step of the undo stack: the template (and the selection) before and
// after a change.
class DesignCommand : public QUndoCommand {
public:
    // Both snapshots are complete copies, so undo and redo need no knowledge of what the change
    // did. The designer pointer is not owned and must outlive the undo stack's commands.
    DesignCommand(ReportDesigner *designer, const QString &text, ReportDesigner::Snapshot before,
                  ReportDesigner::Snapshot after, QString mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)),
          m_key(std::move(mergeKey))
    {
    }
    void undo() override { m_designer->restore(m_before); }
    // QUndoStack::push calls redo at once. That first call only sets m_done; later calls, after an
    // undo, restore the state recorded after the change.
    void redo() override
    {
        // The change is already made when the command is pushed.
        if (m_done)
            m_designer->restore(m_after);
        m_done = true;
    }
    // An id of -1 tells QUndoStack not to try merging, so changes without a key stay separate
    // steps. Keyed commands share id 1 and are told apart in mergeWith.
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The stack calls this only for commands with equal ids, here both 1, which is what the
        // downcast relies on.
        const auto *o = static_cast<const DesignCommand *>(other);
        if (o->m_key != m_key)
            return false;
        // Keeps the oldest "before" and takes the newest "after": edits A to B and B to C with one
        // key become a single step from A to C.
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

// --- addressing, selection ---------------------------------------------------------

const ReportBand *ReportDesigner::band(int index) const
{
    // Null for an index out of range, so callers use this as their validity test as well as for
    // access.
    return index >= 0 && index < bandCount() ? &m_report.page.bands.at(index) : nullptr;
}

// Null also when the item names a band, whose object index is -1. Do not keep the pointer across a
// change: deleting an object frees it, and an undo reloads the whole report.
const ReportObject *ReportDesigner::object(const DesignItem &item) const
{
    const ReportBand *b = band(item.band);
    if (!b || item.object < 0 || item.object >= int(b->objects.size()))
        return nullptr;
    return b->objects.at(item.object).get();
}

ReportObject *ReportDesigner::objectRef(const DesignItem &item)
{
    // The cast is sound because the method is not const and the object belongs to m_report. Write
    // through the result only inside an applyChange function, otherwise the edit gets no undo
    // step.
    return const_cast<ReportObject *>(object(item));
}

int ReportDesigner::findBand(BandType type) const
{
    for (int i = 0; i < bandCount(); ++i)
        if (m_report.page.bands.at(i).type == type)
            return i;
    return -1;
}

// Searches bands and then objects in list order and returns the first text or barcode containing
// the string, case-sensitively. A negative bandIndex searches all bands; no hit gives a default
// DesignItem.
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
            // Kinds without text yield an empty string above and are skipped here, so even an
            // empty search string matches only an object that has some text.
            if (!t.isEmpty() && t.contains(text))
                return {b, i};
        }
    }
    return {};
}

// Drops items that no longer exist and duplicates, keeping the order of the rest. If a band and
// two objects are selected, the two objects remain.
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
    // Compared after the cleanup, so a request that boils down to the present selection causes no
    // rebuild and no signal. The comparison depends on the order of the items.
    if (m_selection == before)
        return;
    m_panel->rebuild();
    m_canvas->update();
    updateActions();
    Q_EMIT selectionChanged();
}

void ReportDesigner::select(const DesignItem &item, bool extend)
{
    // Extending with an item already selected changes nothing; it does not toggle it off. An
    // invalid item without extend clears the selection.
    QList<DesignItem> sel = extend ? m_selection : QList<DesignItem>();
    if (item.isValid() && !sel.contains(item))
        sel.append(item);
    setSelection(sel);
}

void ReportDesigner::clearSelection() { setSelection({}); }

// Gives an item only when exactly one object is selected; for a band, several objects or nothing
// it returns a default item, which object() must then reject.
DesignItem ReportDesigner::currentObject() const
{
    return m_selection.size() == 1 && m_selection.first().isObject() ? m_selection.first() : DesignItem{};
}

// --- undo -------------------------------------------------------------------------

ReportDesigner::Snapshot ReportDesigner::snapshot() const { return {m_report.toXml(), m_selection}; }

// Runs from the undo commands and pushes nothing itself. The selection needs no cleanup because it
// was recorded together with this very XML, so its indexes fit the reloaded bands.
void ReportDesigner::restore(const Snapshot &s)
{
    m_report.loadFromXml(s.xml);  // keeps the file name and the bound datasets
    m_selection = s.selection;
    modelUpdated();
    m_panel->rebuild();
    Q_EMIT selectionChanged();
}

// The path that the edits below take. It records the state, runs the change in place, records
// again and pushes both as one step. A change that returns false must have left the template
// untouched, since nothing is rolled back.
bool ReportDesigner::applyChange(const QString &undoText, const QString &mergeKey, const std::function<bool()> &change)
{
    Snapshot before = snapshot();
    if (!change())
        return false;
    // Must come before the second snapshot, so that redo never restores a selection of objects the
    // change removed.
    sanitizeSelection();
    Snapshot after = snapshot();
    // A change without effect, such as setting a height to its present value, leaves no undo step
    // and returns false.
    if (after.xml == before.xml && after.selection == before.selection)
        return false;
    // Worked out before the snapshots are moved into the command. The local name hides the signal,
    // hence the this-> on the emit below.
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
// Follows the stack's clean mark, so undoing back to that mark makes the template count as
// unmodified again.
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
        // A table placed on the master band takes that band's dataset; elsewhere, or when the band
        // has none, it takes the first dataset offered. With no datasets its default stays.
        if (const ReportBand *b = band(bandIndex); b && b->type == BandType::MasterData && !b->dataset.isEmpty())
            t->dataset = b->dataset;
        else if (!names.isEmpty())
            t->dataset = names.first();
        o = std::move(t);
        break;
    }
    }
    // A rectangle drawn from right to left has a negative width: x 50 with width -30 becomes x 20
    // with width 30.
    o->geometry = geometry.normalized();
    return addObject(bandIndex, std::move(o));
}

DesignItem ReportDesigner::addObject(int bandIndex, std::unique_ptr<ReportObject> object)
{
    // Callers need not check the band first: a bad index or a null object gives an invalid item
    // and no undo step.
    if (!band(bandIndex) || !object)
        return {};
    std::shared_ptr<ReportObject> held(std::move(object));
    DesignItem added;
    // Indexed by the numeric value of the kind, so the order must match the ObjectKind
    // enumerators, and a new kind needs an entry here.
    static const char *const names[] = {"添加文本", "添加线条", "添加矩形", "添加图片", "添加条码", "添加表格"};
    applyChange(QString::fromUtf8(names[int(held->kind())]), {}, [&] {
        auto &objects = m_report.page.bands[bandIndex].objects;
        objects.push_back(held->clone());
        added = DesignItem{bandIndex, int(objects.size()) - 1};
        // Set inside the change so that the new selection is part of the step: undo brings back
        // the earlier one, redo selects the new object again.
        m_selection = {added};
        return true;
    });
    return added;
}

// Returns the index of the new band, or -1 when a second master band is refused. Other types may
// occur more than once.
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
                // Stops at the first band ranked 5 or higher. With master data at 0 and a group
                // footer at 1, the new footer goes to 1 and pushes the old one outward to 2.
                at = i;
                break;
            }
    } else {
        // Goes after the last band of equal or lower rank, so a new group header lands behind the
        // existing ones, next to the master band. With none such it goes to the front.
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
        // Bands from this index on have moved up by one, so the old selection's indexes could
        // point at the wrong band; it is replaced as a whole.
        m_selection = {DesignItem{at, -1}};
        return true;
    });
    return at;
}

bool ReportDesigner::editObject(const DesignItem &item, const QString &undoText,
                                const std::function<void(ReportObject &)> &change, const QString &mergeKey)
{
    // The item is looked up inside the change, and an item that does not exist cancels the step.
    // Commands pushed in succession with the same non-empty mergeKey can join into one undo step.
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
        // Only the position is limited to the band's top and left edges, the size stays: an object
        // at x 3 moved by -5 ends at 0. There is no limit to the right or below.
        o.geometry.moveTopLeft(QPointF(qMax(0.0, p.x()), qMax(0.0, p.y())));
    });
}

bool ReportDesigner::moveSelection(const QPointF &delta)
{
    return applyChange(QStringLiteral("移动对象"), {}, [&] {
        bool any = false;
        // Selected bands are passed over, since objectRef gives null for them; if nothing else is
        // selected the change reports false. Each object is held at zero on its own.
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
                // The top-left corner stays and the size stops at zero: a width of 4 changed by
                // -10 becomes 0.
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
        // setLeft moves the left edge and keeps the right one, so x -4 with width 20 becomes x 0
        // with width 16, unlike a move, which keeps the size.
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
        // Within one band the object keeps its index, so the target position is turned into a
        // delta and left to moveObject, which also applies the limit at zero.
        const QPointF d = position - object(item)->geometry.topLeft();
        moveObject(item, d);
        return item;
    }
    DesignItem moved;
    applyChange(QStringLiteral("移动对象"), {}, [&] {
        auto &from = m_report.page.bands[item.band].objects;
        std::unique_ptr<ReportObject> o = std::move(from[item.object]);
        // Erasing the emptied slot lowers the index of every later object in the source band.
        // Items held from before the move may therefore name another object; use the returned one.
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
    // The kind is checked here because the change casts without a test of its own.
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
    // Alignment, frame and display format are written through a cast to TextObject, so these
    // setters refuse other kinds, barcodes included.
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
        // The function may access the band only after this test, as it receives a reference and
        // cannot report a bad index itself.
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
    // The change is always reported as made; if it altered nothing, applyChange notices the equal
    // snapshots and drops the step.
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
            // Works from the highest index down so that no removal shifts an item still to be
            // removed: of objects 2 and 5 in a band, 5 goes first and 2 keeps its place.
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

// Tries the selected table first, then the selected text or barcode, and otherwise creates a new
// text object on a band. It returns the object that received the expression.
DesignItem ReportDesigner::insertField(const QString &expression)
{
    const DesignItem cur = currentObject();
    if (const ReportObject *o = object(cur); o && o->kind() == ObjectKind::Table) {
        // A field of the table's dataset becomes its next column.
        const auto refs = fieldReferences(expression);
        const auto &table = static_cast<const TableObject &>(*o);
        // Exactly one reference, to the table's own dataset, makes a column. Any other expression
        // falls through and becomes a separate text object on the table's band.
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
        // The panel gets the first chance to insert the expression. If it declines, the expression
        // is appended to the end of the object's text as an undo step.
        if (!m_panel->insertIntoText(expression)) {
            const QString text = o->kind() == ObjectKind::Text ? static_cast<const TextObject &>(*o).text
                                                               : static_cast<const BarcodeObject &>(*o).text;
            setObjectText(cur, text + expression);
        }
        return cur;
    }
    int target = -1;
    // The band is taken from the first selected item, else the master band, else the first band; a
    // report without bands gets an error message.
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
    // With a right edge at 60 on a printable width of 190 the field goes to x 60. With an edge at
    // 170, 170 + 30 exceeds 190 and it goes to 0. The 30 must match the width in insertFieldAt.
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
    // Takes the height left in the band, held between 3 and 6: a band of 8 gives 6 at y 0, 4 at y
    // 4, and 3 at y 7.
    const double h = qMin(6.0, qMax(3.0, b->height - position.y()));
    t->geometry = QRectF(position, QSizeF(30, h));
    t->text = expression;
    return addObject(bandIndex, std::move(t));
}

} // namespace jxc::report
