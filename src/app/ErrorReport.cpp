/*
 * ZantheApplication is the program's QApplication: when its settings folder is valid it points
 * every user-scope QSettings there, and it wraps each event's dispatch so that an exception thrown
 * while an event is handled becomes a modal "Error report" message and the event loop carries on.
 */
#include "ErrorReport.h"

#include "dialogs/ModalSeam.h"

#include <QMessageBox>
#include <QSettings>
#include <exception>

namespace zanthe {

ZantheApplication::ZantheApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    if (m_settingsFolder.isValid()) {
        // Both the native and the INI format are redirected, so either kind of settings object
        // reads and writes under the same folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder.path());
    }
}

bool ZantheApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(tr("Unknown error"));
    }
    // Reached only after a report: the event counts as not handled.
    return false;
}

void ZantheApplication::reportError(const QString& what)
{
    // The box's parent is the active window, or none when no window is active.
    QMessageBox box(QMessageBox::Critical, tr("Error report"),
                    tr("An unexpected error stopped the last action:\n\n%1\n\n"
                       "The program goes on; your table is unchanged since then.")
                        .arg(what),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("errorReport");
    execModal(&box);
}

} // namespace zanthe
