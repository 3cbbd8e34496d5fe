// Unsaved results: the question before closing, and the recovery copy that
// keeps them through a crash or a power cut.
#include "app/MainWindow.h"

#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "table/RecoveryFile.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace zanthe {

namespace {
// During a run cells change many times a second; the copy follows at most
// this often.
constexpr qint64 RunWriteIntervalMs = 10000;

void printToStderr(const QString& text)
{
    std::fputs(qPrintable("keyword-zanthe: " + text + '\n'), stderr);
    std::fflush(stderr);
}
} // namespace

QString MainWindow::defaultRecoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

void MainWindow::watchTableChanges()
{
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    connect(m_recoveryTimer, &QTimer::timeout, this, &MainWindow::writeRecoveryCopy);

    // Rows in or out, and cell texts, are changes to save; check marks and
    // the order (sorting) are not, as the saved file holds neither, but the
    // recovery copy follows them.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &MainWindow::tableContentChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MainWindow::tableContentChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindow::tableContentChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles == QList<int>{Qt::CheckStateRole})
                    tableArrangementChanged();
                else
                    tableContentChanged();
            });
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            &MainWindow::tableArrangementChanged);
}

void MainWindow::tableContentChanged()
{
    if (m_model->count() == 0) {
        // Nothing is left to lose.
        m_unsaved = false;
        dropRecoveryCopy();
        return;
    }
    m_unsaved = true;
    scheduleRecoveryWrite();
}

void MainWindow::tableArrangementChanged()
{
    if (m_unsaved)
        scheduleRecoveryWrite();
}

void MainWindow::scheduleRecoveryWrite()
{
    if (!m_recovery || !m_unsaved)
        return;
    qint64 wait = 0;
    if (currentRun() != Run::None && m_sinceRecoveryWrite.isValid())
        wait = qMax<qint64>(0, RunWriteIntervalMs - m_sinceRecoveryWrite.elapsed());
    // A write already due sooner stays as it is.
    if (m_recoveryTimer->isActive() && m_recoveryTimer->remainingTime() <= wait)
        return;
    m_recoveryTimer->start(static_cast<int>(wait));
}

void MainWindow::writeRecoveryCopy()
{
    if (!m_recovery || !m_unsaved)
        return;
    m_sinceRecoveryWrite.restart();
    const RecoveryWriteResult written = m_recovery->write(m_model->rows());
    if (written.ok || m_recoveryFailureShown)
        return;
    // Said once: the copy is retried on every change, and a message at
    // each would stop the user's work.
    m_recoveryFailureShown = true;
    printToStderr("the recovery copy could not be written: " + written.error);
    m_messages->showMessage(QString("The recovery copy %1 could not be written: %2\n"
                                    "Save the results to keep them.")
                                .arg(m_recovery->copyPath(), written.error),
                            MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
}

void MainWindow::markSaved()
{
    m_unsaved = false;
    dropRecoveryCopy();
}

void MainWindow::dropRecoveryCopy()
{
    if (m_recoveryTimer)
        m_recoveryTimer->stop();
    if (m_recovery)
        m_recovery->remove();
}

bool MainWindow::confirmClose()
{
    if (!m_unsaved)
        return true;
    const int answer = m_messages->showMessage(QByteArray("Save the results before closing?"),
                                               MessageBox::Kind::Information,
                                               MessageBox::Buttons::SaveDiscardCancel);
    if (answer == MessageBox::ResultSave)
        return exportResults(); // a cancelled or failed save keeps the window
    if (answer == MessageBox::ResultDiscard) {
        m_unsaved = false;
        dropRecoveryCopy();
        return true;
    }
    return false;
}

void MainWindow::startRecovery(const QString& folder)
{
    auto store = std::make_unique<RecoveryStore>(folder);
    if (!store->open()) {
        printToStderr("this window keeps no recovery copy: " + store->error());
        return;
    }
    m_recovery = std::move(store);
    if (m_recovery->hasCopy())
        offerRestore();
    scheduleRecoveryWrite();
}

void MainWindow::offerRestore()
{
    RecoveryRead read = m_recovery->read();
    if (!read.ok) {
        const QString aside = m_recovery->moveAside(QDateTime::currentDateTime());
        if (aside.isEmpty()) {
            // Left where it is and never overwritten: this session keeps no copy.
            const QString why = m_recovery->error();
            const QString copy = m_recovery->copyPath();
            m_recovery.reset();
            printToStderr("this window keeps no recovery copy: " + copy +
                          " can be neither read nor moved aside");
            m_messages->showMessage(
                QString("The recovery copy %1 could not be read (%2), nor moved aside (%3). "
                        "It is left as it is, and this session keeps no recovery copy.")
                    .arg(copy, read.error, why),
                MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
            return;
        }
        m_messages->showMessage(
            QString("The recovery copy of the last session could not be read: %1.\n"
                    "It was kept as %2.")
                .arg(read.error, aside),
            MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
        return;
    }
    if (read.rows.empty()) {
        m_recovery->remove();
        return;
    }
    const int answer = m_messages->showMessage(
        QString("Restore the %1 keywords that were not saved last time?").arg(read.rows.size()),
        MessageBox::Kind::Information, MessageBox::Buttons::YesNo);
    if (answer != MessageBox::ResultYes) {
        m_recovery->remove();
        return;
    }
    m_model->appendRows(std::move(read.rows));
    setItemCountText(itemsListedText(m_model->count()));
}

} // namespace zanthe
