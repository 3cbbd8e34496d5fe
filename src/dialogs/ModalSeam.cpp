/*
 * execModal runs the dialog's exec; with a hook set, it first queues a zero-delay call that hands
 * the dialog to the hook once the modal loop is running.
 */
#include "dialogs/ModalSeam.h"

#include "dialogs/Seam.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace zanthe {

void setModalHook(ModalHook h)
{
    seamHook<ModalHook>() = std::move(h);
}

int execModal(QDialog* dialog)
{
    if (seamHook<ModalHook>()) {
        // The guard skips the queued call if the dialog is gone or the hook was cleared in the
        // meantime.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard && seamHook<ModalHook>())
                seamHook<ModalHook>()(guard.data());
        });
    }
    return dialog->exec();
}

} // namespace zanthe
