// Closing: a run first, then the question about unsaved results; the
// recovery copy itself is kept by RecoveryKeeper.
#include "app/MainWindow.h"

#include "app/RecoveryKeeper.h"
#include "app/RunPresenter.h"
#include "dialogs/MessageBox.h"

#include <QCloseEvent>

namespace zanthe {

QString MainWindow::defaultRecoveryFolder()
{
    return RecoveryKeeper::defaultFolder();
}

void MainWindow::startRecovery(const QString& folder)
{
    m_recoveryKeeper->start(folder);
    if (m_recoveryKeeper->anotherCopyRunning())
        stepAsideFromFirstCopy();
}

bool MainWindow::hasUnsavedChanges() const
{
    return m_recoveryKeeper->hasUnsavedChanges();
}

RecoveryStore* MainWindow::recoveryStore() const
{
    return m_recoveryKeeper->store();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A run is stopped first; the close follows once it has ended, and asks
    // then (RunPresenter::closeAfterRun).
    if (m_runs->closeAfterRun()) {
        event->ignore();
        return;
    }
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool MainWindow::confirmClose()
{
    if (!hasUnsavedChanges())
        return true;
    const int answer = m_messages->showMessage(tr("Save the results before closing?"),
                                               MessageBox::Kind::Information,
                                               MessageBox::Buttons::SaveDiscardCancel);
    if (answer == MessageBox::ResultSave)
        return exportResults(); // a cancelled or failed save keeps the window
    if (answer == MessageBox::ResultDiscard) {
        m_recoveryKeeper->markSaved();
        return true;
    }
    return false;
}

} // namespace zanthe
