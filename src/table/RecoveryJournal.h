#pragma once

#include "RecoveryFile.h"
#include "TableChangeListener.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace zanthe {

class KeywordTableModel;

// Keeps the recovery copy of a table up to date without ever making the
// window wait for it. Changes are written down as they happen (a few bytes
// each) and handed every quarter second to a thread of its own, which
// appends them to the copy's change log and syncs them to disk. A change
// too large to write down (an import, many rows deleted) and a change log
// grown past the table's size are answered with a new base instead: the
// rows are taken as they stand (an implicitly shared copy, no texts copied)
// and written out by the same thread, while the window goes on.
class RecoveryJournal final : public QObject, public TableChangeListener {
    Q_OBJECT
public:
    // `store` is open and used by this thread; from now on the journal's
    // writing thread alone uses it (see RecoveryStore::handTo), and the
    // journal follows `model`.
    RecoveryJournal(std::unique_ptr<RecoveryStore> store, KeywordTableModel* model,
                    QObject* parent = nullptr);
    // Hands what is pending to the disk and waits for it.
    ~RecoveryJournal() override;

    // Its paths and hasCopy() only: the rest belongs to the writing thread.
    RecoveryStore* store() const { return m_store.get(); }
    // Runs `work` on the store on the writing thread and waits for it (a
    // restore before the journal keeps anything).
    void withStore(const std::function<void(RecoveryStore&)>& work);
    // The same without waiting: `then` runs on this object's thread once
    // `work` is done (never after this journal is gone).
    void withStoreThen(std::function<void(RecoveryStore&)> work, std::function<void()> then);

    // From now on the table is kept: a new base now, its changes after.
    void keep();
    // Nothing to keep any more (saved, emptied, discarded): the copy goes.
    void drop();
    bool isKeeping() const { return m_keeping; }
    // Waits until every change so far is on disk.
    void sync();
    // The main keyword travels with the rows.
    void setMainKeyword(const QByteArray& keyword);

    // How long a change may wait before it goes to the disk.
    static constexpr int FlushIntervalMs = 250;

    void rowsAppended(const RowStore& rows, int first) override;
    void textWritten(int position, int textIndex, QByteArrayView text) override;
    void captionWritten(int position, QByteArrayView caption) override;
    void linksWritten(int position, int textIndex, QByteArrayView links) override;
    void checksSet(const std::vector<int>& positions, bool checked) override;
    void allChecksSet(bool checked) override;
    void checkedRowsRemoved() override;
    void rowsRemoved(const std::vector<int>& positions) override;
    void sorted(int column, bool ascending) override;
    void rowsReplaced() override;

signals:
    // A write failed; the copy on disk is the last one that did not.
    void writeFailed(const QString& error);

private:
    // True while a change is to be written down (not covered by a base to come).
    bool recording() const { return m_keeping && !m_baseWanted; }
    void changeRecorded();
    void wantBase();
    void flush();
    void baseWritten(const RecoveryWriteResult& result);
    void appended(const RecoveryWriteResult& result);
    // Runs `work` on the writing thread, in the order given.
    void onWriter(std::function<void()> work);

    QPointer<KeywordTableModel> m_model;
    std::unique_ptr<RecoveryStore> m_store; // handed to m_thread
    QThread m_thread;
    QObject* m_writer = nullptr; // lives in m_thread
    QTimer m_flushTimer;
    RecoveryChanges m_pending;
    bool m_keeping = false;
    bool m_baseWanted = false;
    bool m_baseFailed = false; // the last base was not written: nothing to append to
    int m_basesInFlight = 0;
    qint64 m_changesSinceBase = 0; // bytes appended since the last base
    QByteArray m_mainKeyword;
};

} // namespace zanthe
