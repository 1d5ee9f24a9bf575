// The pages of a laid-out report, held in memory or, for a long report, in a
// temporary file from which they are read back one at a time.
#include "report/reportengine.h"

#include "core/db/db.h"

#include <QDataStream>
#include <QHash>
#include <QTemporaryFile>

namespace jxc::report {

// The pages that left memory: each page's bytes in the file, the pictures
// (shared with the template, kept once in memory), the page count for page
// numbers, and the pages read back most recently.
struct PageStore {
    QTemporaryFile file;
    QList<qint64> offsets;  // where each page starts; one more: the end
    QList<QImage> images;
    QHash<qint64, int> imageIndex;  // QImage::cacheKey → index in images
    PageList::PageFill fill = nullptr;
    int total = 0;
    QList<std::pair<qsizetype, std::shared_ptr<PreparedPage>>> cache;  // most recent last
};

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

void writeFont(QDataStream &out, const ReportFont &f)
{
    out << f.family << f.size << f.bold << f.italic << f.underline << f.color;
}

void readFont(QDataStream &in, ReportFont &f) { in >> f.family >> f.size >> f.bold >> f.italic >> f.underline >> f.color; }

void writePage(QDataStream &out, const PreparedPage &page, PageStore &store)
{
    out << page.size << qint32(page.items.size());
    for (const PreparedItem &it : page.items) {
        out << qint32(it.kind) << it.rect << it.text << it.value;
        writeFont(out, it.font);
        out << qint32(it.alignment.toInt());
        out << it.frame.left << it.frame.top << it.frame.right << it.frame.bottom << it.frame.width << it.frame.color;
        out << it.wordWrap << it.wrapAnywhere << it.clipToBox << it.background << qint32(it.fit)
            << it.designedFontSize << it.lineWidth << it.color << it.fill;
        qint32 image = -1;
        if (!it.image.isNull()) {
            const qint64 key = it.image.cacheKey();
            auto found = store.imageIndex.constFind(key);
            if (found == store.imageIndex.constEnd()) {
                found = store.imageIndex.insert(key, int(store.images.size()));
                store.images.append(it.image);
            }
            image = *found;
        }
        out << image << it.keepAspect << it.ratio << it.showText << it.barcodeOk << it.barcodeError;
    }
}

void readPage(QDataStream &in, PreparedPage &page, const PageStore &store)
{
    qint32 items = 0;
    in >> page.size >> items;
    page.items.reserve(items);
    for (qint32 i = 0; i < items && in.status() == QDataStream::Ok; ++i) {
        PreparedItem it;
        qint32 kind = 0, alignment = 0, fit = 0, image = -1;
        in >> kind >> it.rect >> it.text >> it.value;
        it.kind = ObjectKind(kind);
        readFont(in, it.font);
        in >> alignment;
        it.alignment = Qt::Alignment(alignment);
        in >> it.frame.left >> it.frame.top >> it.frame.right >> it.frame.bottom >> it.frame.width >> it.frame.color;
        in >> it.wordWrap >> it.wrapAnywhere >> it.clipToBox >> it.background >> fit >> it.designedFontSize >>
            it.lineWidth >> it.color >> it.fill;
        it.fit = TextFit(fit);
        in >> image >> it.keepAspect >> it.ratio >> it.showText >> it.barcodeOk >> it.barcodeError;
        if (image >= 0 && image < store.images.size())
            it.image = store.images.at(image);
        page.items.append(std::move(it));
    }
}

} // namespace

const PreparedPage &PageList::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    if (i >= m_spilled)
        return m_pages.at(i - m_spilled);
    PageStore &store = *m_store;
    for (qsizetype c = 0; c < store.cache.size(); ++c)
        if (store.cache.at(c).first == i) {
            if (c != store.cache.size() - 1)
                store.cache.move(c, store.cache.size() - 1);
            return *store.cache.last().second;
        }
    auto page = std::make_shared<PreparedPage>();
    const qint64 from = store.offsets.at(i);
    const qint64 length = store.offsets.at(i + 1) - from;
    // A page that cannot be read back whole is an error, never a blank page.
    bool whole = false;
    if (store.file.seek(from)) {
        const QByteArray bytes = store.file.read(length);
        QDataStream in(bytes);
        in.setVersion(kStreamVersion);
        readPage(in, *page, store);
        whole = bytes.size() == length && in.status() == QDataStream::Ok;
    }
    if (!whole)
        throw AppError(kSpilledReadFailedText);
    if (store.fill && store.total > 0)
        store.fill(*page, int(i) + 1, store.total);
    if (store.cache.size() >= kCachedPages)
        store.cache.removeFirst();
    store.cache.append({i, page});
    return *page;
}

QString PageList::spillFileName() const { return m_store ? m_store->file.fileName() : QString(); }

PreparedPage PageList::value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : PreparedPage(); }

PreparedPage &PageList::last()
{
    if (m_pages.isEmpty())
        materialize();
    return m_pages.last();
}

PreparedPage &PageList::operator[](qsizetype i)
{
    materialize();
    return m_pages[i];
}

void PageList::append(const PreparedPage &page) { m_pages.append(page); }

void PageList::removeLast()
{
    if (m_pages.isEmpty())
        materialize();
    m_pages.removeLast();
}

void PageList::spill(int keep)
{
    const qsizetype moving = m_pages.size() - qMax(0, keep);
    if (moving <= 0)
        return;
    if (!m_store) {
        auto store = std::make_shared<PageStore>();
        if (!store->file.open())
            return;  // no temporary file: the pages stay in memory
        store->offsets.append(0);
        m_store = std::move(store);
    } else if (m_store.use_count() > 1) {
        // Another copy reads the same file: this one must not add to it.
        materialize();
        spill(keep);
        return;
    }
    PageStore &store = *m_store;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        QList<qint64> ends;
        for (qsizetype p = 0; p < moving; ++p) {
            writePage(out, m_pages.at(p), store);
            ends.append(store.offsets.last() + out.device()->pos());
        }
        if (!store.file.seek(store.offsets.last()) || store.file.write(bytes) != bytes.size())
            return;  // the file is full: the pages stay in memory
        store.offsets += ends;
    }
    m_pages.remove(0, moving);
    m_spilled += moving;
}

void PageList::materialize()
{
    if (m_spilled == 0)
        return;
    QList<PreparedPage> all;
    all.reserve(size());
    for (qsizetype i = 0; i < m_spilled; ++i)
        all.append(at(i));
    all += m_pages;
    m_pages = std::move(all);
    m_spilled = 0;
    m_store.reset();
}

void PageList::numberPages(PageFill fill)
{
    const int total = int(size());
    if (m_store) {
        m_store->fill = fill;
        m_store->total = total;
        m_store->cache.clear();
    }
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        fill(m_pages[i], int(m_spilled + i) + 1, total);
}

} // namespace jxc::report
