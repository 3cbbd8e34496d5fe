#pragma once

#include <QObject>
#include <QString>

#include "table/RecoveryFile.h"

#include <memory>
#include <optional>

namespace zanthe {

class KeywordTableModel;
class MessageBox;
class RecoveryJournal;
class RecoveryStore;

// Unsaved results and their recovery copy: knows whether the table holds
// changes since start or the last save, keeps the copy while it does (the
// writing happens off the window's thread, see RecoveryJournal), offers a
// copy left by an earlier session at start and says once when the copy
// cannot be kept.
class RecoveryKeeper final : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(KeywordTableModel* model, MessageBox* messages, QObject* parent = nullptr);
    // Writes what is left before the window goes, so a window destroys its
    // keeper first, while the table and the message box are there.
    ~RecoveryKeeper() override;

    static QString defaultFolder();
    // A copy of at least this many bytes (a million rows or so) is read while
    // the window answers, the status saying so; a smaller one before start()
    // returns. Tests set it lower.
    static constexpr qint64 DefaultBackgroundReadBytes = qint64(32) << 20;
    void setBackgroundReadBytes(qint64 bytes) { m_backgroundReadBytes = bytes; }
    bool isReadingCopy() const { return m_reading; }

    // Keeps a recovery copy in `folder` from now on and offers to restore
    // one left there by an earlier session. Without this call none is kept.
    void start(const QString& folder);
    // The store in use; null while no copy is kept.
    RecoveryStore* store() const;

    // True while the table holds changes since start or the last save.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // True when start() found another running copy of the program keeping
    // its recovery copy in the same folder.
    bool anotherCopyRunning() const { return m_anotherCopyRunning; }
    // The table was saved, or its changes discarded: nothing is left to lose.
    void markSaved();
    // Waits until the copy on disk holds every change so far.
    void sync();
    // The main keyword, kept with the rows.
    void setMainKeyword(const QByteArray& keyword);

signals:
    // Rows of an earlier session were put back into the table, with the
    // main keyword they were gathered for (empty when none was set).
    void restored(const QByteArray& mainKeyword);
    // No recovery copy can be kept, or the last write of it failed; said
    // once per window.
    void unprotected(const QString& reason);
    // The last session's copy is being read (true), or has been (false).
    void readingCopy(bool reading);

private:
    void contentChanged();
    // The last session's copy as read (none when there was none): the
    // restore question, then the copy follows the table.
    void restoreAndKeep(std::optional<RecoveryRead> read);
    // Offers the copy an earlier session left back; false when this
    // session may keep no copy (the old one could not be moved aside).
    bool offerRestore(RecoveryRead read);
    void reportWriteFailure(const QString& error);
    void sayUnprotected(const QString& reason);

    KeywordTableModel* m_model;
    MessageBox* m_messages;
    std::unique_ptr<RecoveryJournal> m_journal;
    bool m_unsaved = false;
    bool m_failureShown = false;
    bool m_unprotectedShown = false;
    bool m_anotherCopyRunning = false;
    bool m_closing = false; // being destroyed: no more messages
    // The last session's copy is being read on the journal's thread: the
    // journal must neither write nor remove it until the question is answered.
    bool m_reading = false;
    qint64 m_backgroundReadBytes = DefaultBackgroundReadBytes;
    QByteArray m_mainKeyword;
};

} // namespace zanthe
