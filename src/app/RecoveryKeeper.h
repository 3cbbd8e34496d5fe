#pragma once

#include <QObject>
#include <QString>

#include <memory>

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

private:
    void contentChanged();
    // Offers the copy an earlier session left back; false when this
    // session may keep no copy (the old one could not be moved aside).
    bool offerRestore();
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
    QByteArray m_mainKeyword;
};

} // namespace zanthe
