#include "app/RecoveryKeeper.h"

#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "table/RecoveryJournal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <new>

namespace zanthe {

namespace {
void printToStderr(const QString& text)
{
    std::fputs(qPrintable("keyword-zanthe: " + text + '\n'), stderr);
    std::fflush(stderr);
}
} // namespace

RecoveryKeeper::RecoveryKeeper(KeywordTableModel* model, MessageBox* messages, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_messages(messages)
{
    // Rows in or out, and cell texts, are changes to save; check marks and
    // the order are not, as the saved file holds neither (the copy follows
    // them all the same).
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &RecoveryKeeper::contentChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &RecoveryKeeper::contentChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RecoveryKeeper::contentChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles != QList<int>{Qt::CheckStateRole})
                    contentChanged();
            });
}

RecoveryKeeper::~RecoveryKeeper()
{
    // The journal's last write happens now; a failure of it is only
    // printed, as the window the message would belong to is going.
    m_closing = true;
    m_journal.reset();
}

QString RecoveryKeeper::defaultFolder()
{
    // Without either, Qt would fall back on the root folder's ".cache".
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && qEnvironmentVariableIsEmpty("HOME"))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

RecoveryStore* RecoveryKeeper::store() const
{
    return m_journal ? m_journal->store() : nullptr;
}

void RecoveryKeeper::start(const QString& folder)
{
    if (folder.isEmpty()) {
        sayUnprotected(tr("there is no cache folder (neither HOME nor XDG_CACHE_HOME is set)"));
        return;
    }
    auto store = std::make_unique<RecoveryStore>(folder);
    if (!store->open()) {
        m_anotherCopyRunning = store->heldByAnotherCopy();
        sayUnprotected(store->error());
        return;
    }
    const bool hadCopy = store->hasCopy();
    const qint64 copyBytes = hadCopy ? QFileInfo(store->copyPath()).size() : 0;
    // The journal's thread first: a restore may leave too little memory to
    // start one.
    m_journal = std::make_unique<RecoveryJournal>(std::move(store), m_model);
    if (!hadCopy) {
        restoreAndKeep(std::nullopt);
        return;
    }
    // The store is the journal's writing thread's: the copy is read there.
    if (copyBytes < m_backgroundReadBytes) {
        RecoveryRead read;
        m_journal->withStore([&read](RecoveryStore& s) { read = s.read(); });
        restoreAndKeep(std::move(read));
        return;
    }
    m_reading = true;
    emit readingCopy(true);
    auto read = std::make_shared<RecoveryRead>();
    m_journal->withStoreThen([read](RecoveryStore& s) { *read = s.read(); },
                             [this, read] {
                                 m_reading = false;
                                 emit readingCopy(false);
                                 restoreAndKeep(std::move(*read));
                             });
}

void RecoveryKeeper::restoreAndKeep(std::optional<RecoveryRead> read)
{
    if (read && !offerRestore(std::move(*read))) {
        m_journal.reset();
        return;
    }
    m_journal->setMainKeyword(m_mainKeyword);
    connect(m_journal.get(), &RecoveryJournal::writeFailed, this,
            &RecoveryKeeper::reportWriteFailure);
    if (m_unsaved)
        m_journal->keep();
}

void RecoveryKeeper::contentChanged()
{
    if (m_model->count() == 0) {
        // Nothing is left to lose (the copy being read is not this table's).
        m_unsaved = false;
        if (!m_reading)
            markSaved();
        return;
    }
    m_unsaved = true;
    if (m_journal && !m_reading)
        m_journal->keep();
}

void RecoveryKeeper::markSaved()
{
    m_unsaved = false;
    // The last session's copy is not this table's to drop.
    if (m_journal && !m_reading)
        m_journal->drop();
}

void RecoveryKeeper::setMainKeyword(const QByteArray& keyword)
{
    m_mainKeyword = keyword;
    if (m_journal)
        m_journal->setMainKeyword(keyword);
}

void RecoveryKeeper::sync()
{
    if (m_journal)
        m_journal->sync();
}

void RecoveryKeeper::sayUnprotected(const QString& reason)
{
    printToStderr(tr("this window keeps no recovery copy: %1").arg(reason));
    if (m_unprotectedShown)
        return;
    m_unprotectedShown = true;
    emit unprotected(reason);
}

void RecoveryKeeper::reportWriteFailure(const QString& error)
{
    // Said once: the copy is tried again on later changes, and a message at
    // each would stop the user's work.
    if (m_failureShown)
        return;
    m_failureShown = true;
    const QString reason = tr("the recovery copy could not be written: %1").arg(error);
    printToStderr(reason);
    if (m_closing)
        return;
    if (!m_unprotectedShown) {
        m_unprotectedShown = true;
        emit unprotected(reason);
    }
    m_messages->showMessage(tr("The recovery copy %1 could not be written: %2\n"
                               "Save the results to keep them.")
                                .arg(store()->copyPath(), error),
                            MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
}

bool RecoveryKeeper::offerRestore(RecoveryRead read)
{
    // The store is the journal's writing thread's: it moves the copy there
    // while this one waits.
    const QString path = store()->copyPath();
    QString why;
    const auto moveAside = [this, &why](const QString& kind) {
        QString aside;
        m_journal->withStore([&](RecoveryStore& s) {
            aside = s.moveAside(QDateTime::currentDateTime(), kind);
            why = s.error();
        });
        return aside;
    };
    // Rows none of which could be read, with changes that could not be
    // either: kept aside like a copy that cannot be read.
    if (read.ok && read.rows.isEmpty() && read.unreadChanges > 0) {
        read.ok = false;
        read.error = tr("its change log is damaged");
    }
    if (!read.ok) {
        const QString aside = moveAside("unreadable");
        if (aside.isEmpty()) {
            // Left where it is and never overwritten: this session keeps no copy.
            sayUnprotected(tr("%1 can be neither read nor moved aside").arg(path));
            m_messages->showMessage(
                tr("The recovery copy %1 could not be read (%2), nor moved aside (%3). "
                   "It is left as it is, and this session keeps no recovery copy.")
                    .arg(path, read.error, why),
                MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
            return false;
        }
        m_messages->showMessage(tr("The recovery copy of the last session could not be read: %1.\n"
                                   "It was kept as %2.")
                                    .arg(read.error, aside),
                                MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
        return true;
    }
    if (read.rows.isEmpty()) {
        m_journal->withStore([](RecoveryStore& s) { s.remove(); });
        return true;
    }
    QString question =
        tr("Restore the %1 keywords that were not saved last time?").arg(read.rows.size());
    if (read.unreadChanges == 1)
        question += '\n' + tr("The last change to them could not be read (the copy's change log "
                              "is damaged): they are as they were before it.");
    else if (read.unreadChanges > 1)
        question += '\n' + tr("The last %1 changes to them could not be read (the copy's change "
                              "log is damaged): they are as they were before them.")
                               .arg(read.unreadChanges);
    const int answer = m_messages->showMessage(question, MessageBox::Kind::Information,
                                               MessageBox::Buttons::YesNo);
    if (answer != MessageBox::ResultYes) {
        // Kept under a dated name (the last five), so one wrong click loses
        // nothing.
        if (moveAside("declined").isEmpty()) {
            // Never overwritten then: this session keeps no copy.
            sayUnprotected(tr("the declined copy %1 could not be moved aside: %2").arg(path, why));
            return false;
        }
        return true;
    }
    try {
        // Read in the table's own form: moved in, not copied.
        m_model->appendRows(std::move(read.rows), read.columns);
    } catch (const std::bad_alloc&) {
        // Whatever part went in goes again, and the copy is kept aside, so
        // the next start does not fail the same way.
        read.rows.clear();
        const QString aside = moveAside("unreadable");
        m_model->clear();
        m_messages->showMessage(tr("The recovery copy of the last session could not be read: %1.\n"
                                   "It was kept as %2.")
                                    .arg(tr("there is not enough memory to restore it"), aside),
                                MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
        return true;
    }
    emit restored(read.mainKeyword);
    return true;
}

} // namespace zanthe
