#include "RecoveryJournal.h"

#include "KeywordTableModel.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zanthe {

namespace {
// Past these a change is not written down but answered with a new base.
constexpr int MostRowsAppended = 2000;
constexpr qsizetype MostRanges = 10000;
constexpr qsizetype LargestText = 1 << 20;
// The change log is replaced by a new base once it outgrows this, or the
// table's own size, whichever is larger, so a restore never replays more
// than about a table's worth of changes.
constexpr qint64 SmallestCompactedLog = 4 << 20;
constexpr qint64 LogBytesPerRow = 48;
} // namespace

RecoveryJournal::RecoveryJournal(std::unique_ptr<RecoveryStore> store, KeywordTableModel* model,
                                 QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_store(std::move(store))
{
    m_thread.setObjectName("recovery copy");
    m_writer = new QObject;
    m_writer->moveToThread(&m_thread);
    // From here on the store is the writing thread's alone.
    m_store->handTo(&m_thread);
    m_thread.start(QThread::LowPriority);
#ifdef Q_OS_LINUX
    // Qt's thread priorities do nothing under Linux's default scheduler; a
    // nice value does: when the window and the copy want the same core, the
    // window gets most of it, and the copy still goes on.
    onWriter([] { setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10); });
#endif
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &RecoveryJournal::flush);
    m_model->setChangeListener(this);
}

RecoveryJournal::~RecoveryJournal()
{
    if (m_model)
        m_model->setChangeListener(nullptr);
    if (m_keeping)
        sync();
    // Whatever is queued (a removal) is done before the thread ends; the
    // store comes back to the thread that destroys it.
    QThread* here = QThread::currentThread();
    RecoveryStore* store = m_store.get();
    QMetaObject::invokeMethod(
        m_writer, [store, here] { store->handTo(here); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_writer;
}

void RecoveryJournal::onWriter(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_writer, std::move(work), Qt::QueuedConnection);
}

void RecoveryJournal::withStore(const std::function<void(RecoveryStore&)>& work)
{
    RecoveryStore* store = m_store.get();
    QMetaObject::invokeMethod(
        m_writer, [&work, store] { work(*store); }, Qt::BlockingQueuedConnection);
}

void RecoveryJournal::withStoreThen(std::function<void(RecoveryStore&)> work,
                                    std::function<void()> then)
{
    RecoveryStore* store = m_store.get();
    onWriter([this, store, work = std::move(work), then = std::move(then)]() mutable {
        work(*store);
        // Posted to this object: a journal destroyed first takes it along.
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    });
}

void RecoveryJournal::keep()
{
    if (m_keeping)
        return;
    m_keeping = true;
    wantBase();
}

void RecoveryJournal::drop()
{
    m_keeping = false;
    m_baseWanted = false;
    m_pending.clear();
    m_flushTimer.stop();
    RecoveryStore* store = m_store.get();
    onWriter([store] { store->remove(); });
}

void RecoveryJournal::sync()
{
    // A base held back for one in flight is taken once that one is done,
    // hence a few rounds.
    for (int round = 0; round < 3; ++round) {
        flush();
        QMetaObject::invokeMethod(
            m_writer, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (m_pending.isEmpty() && !m_baseWanted)
            return;
    }
}

void RecoveryJournal::wantBase()
{
    m_baseWanted = true;
    m_pending.clear(); // the base will hold them
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecoveryJournal::changeRecorded()
{
    if (m_baseFailed)
        return wantBase();
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecoveryJournal::flush()
{
    m_flushTimer.stop();
    if (!m_keeping)
        return;
    RecoveryStore* store = m_store.get();
    if (m_baseWanted) {
        // One base at a time; the one in flight calls back here when done.
        if (m_basesInFlight > 0 || !m_model)
            return;
        m_baseWanted = false;
        m_changesSinceBase = 0;
        ++m_basesInFlight;
        // Shares the texts with the table; only the small per-row arrays
        // are copied.
        RowStore rows = m_model->rows();
        onWriter([this, store, rows = std::move(rows), keyword = m_mainKeyword,
                  columns = m_model->columns()] {
            const RecoveryWriteResult result = store->write(rows, keyword, columns);
            QMetaObject::invokeMethod(this, [this, result] { baseWritten(result); });
        });
        return;
    }
    if (m_pending.isEmpty())
        return;
    const qint64 limit =
        qMax(SmallestCompactedLog, LogBytesPerRow * (m_model ? m_model->count() : 0));
    if (m_changesSinceBase + m_pending.size() > limit) {
        wantBase();
        flush();
        return;
    }
    m_changesSinceBase += m_pending.size();
    QByteArray changes = m_pending.bytes();
    const qsizetype count = m_pending.count();
    m_pending.clear();
    onWriter([this, store, changes = std::move(changes), count] {
        const RecoveryWriteResult result = store->append(changes, count);
        if (!result.ok)
            QMetaObject::invokeMethod(this, [this, result] { appended(result); });
    });
}

void RecoveryJournal::baseWritten(const RecoveryWriteResult& result)
{
    --m_basesInFlight;
    if (!result.ok) {
        // What was recorded after it has nothing to be added to; the next
        // change tries a whole base again.
        if (m_keeping && !m_baseWanted)
            m_pending.clear();
        m_baseFailed = true;
        emit writeFailed(result.error);
    } else {
        m_baseFailed = false;
    }
    if (m_keeping && (m_baseWanted || !m_pending.isEmpty()))
        m_flushTimer.start();
}

void RecoveryJournal::appended(const RecoveryWriteResult& result)
{
    emit writeFailed(result.error);
    // A new base holds everything, the failed batch included.
    if (m_keeping)
        wantBase();
}

void RecoveryJournal::setMainKeyword(const QByteArray& keyword)
{
    if (keyword == m_mainKeyword)
        return;
    m_mainKeyword = keyword;
    if (!recording())
        return;
    m_pending.mainKeywordSet(keyword.size() > LargestText ? QByteArray() : keyword);
    changeRecorded();
}

void RecoveryJournal::rowsAppended(const RowStore& rows, int first)
{
    if (!recording())
        return;
    if (rows.size() - first > MostRowsAppended)
        return wantBase();
    m_pending.rowsAppended(rows, first);
    changeRecorded();
}

void RecoveryJournal::textWritten(int position, int textIndex, QByteArrayView text)
{
    if (!recording())
        return;
    if (text.size() > LargestText)
        return wantBase();
    m_pending.textWritten(position, textIndex, text);
    changeRecorded();
}

void RecoveryJournal::linksWritten(int position, int textIndex, QByteArrayView links)
{
    if (!recording())
        return;
    m_pending.linksWritten(position, textIndex, links);
    changeRecorded();
}

void RecoveryJournal::captionWritten(int position, QByteArrayView caption)
{
    if (!recording())
        return;
    if (caption.size() > LargestText)
        return wantBase();
    m_pending.captionWritten(position, caption);
    changeRecorded();
}

void RecoveryJournal::checksSet(const std::vector<int>& positions, bool checked)
{
    if (!recording())
        return;
    if (RecoveryChanges::rangeCount(positions) > MostRanges)
        return wantBase();
    m_pending.checksSet(positions, checked);
    changeRecorded();
}

void RecoveryJournal::allChecksSet(bool checked)
{
    if (!recording())
        return;
    m_pending.allChecksSet(checked);
    changeRecorded();
}

void RecoveryJournal::checkedRowsRemoved()
{
    if (!recording())
        return;
    m_pending.checkedRowsRemoved();
    changeRecorded();
}

void RecoveryJournal::rowsRemoved(const std::vector<int>& positions)
{
    if (!recording())
        return;
    if (RecoveryChanges::rangeCount(positions) > MostRanges)
        return wantBase();
    m_pending.rowsRemoved(positions);
    changeRecorded();
}

void RecoveryJournal::sorted(int column, bool ascending)
{
    if (!recording())
        return;
    m_pending.sorted(column, ascending);
    changeRecorded();
}

void RecoveryJournal::rowsReplaced()
{
    if (recording())
        wantBase();
}

} // namespace zanthe
