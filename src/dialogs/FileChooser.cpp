#include "FileChooser.h"

#include "dialogs/ModalSeam.h"
#include "dialogs/Seam.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace zanthe {

void setFileChooserHook(FileChooserHook h)
{
    seamHook<FileChooserHook>() = std::move(h);
}

QString chooseFile(QWidget* parent, FileRequest& request)
{
    if (seamHook<FileChooserHook>())
        return seamHook<FileChooserHook>()(request);

    QFileDialog dialog(parent, request.title, request.directory, request.filter);
    dialog.setObjectName(request.mode == FileRequest::Mode::Open ? "bsSkinOpenDialog1"
                                                                 : "bsSkinSaveDialog1");
    if (request.mode == FileRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(QDir(request.directory).filePath(request.fileName));
    }
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (request.mode == FileRequest::Mode::Save && request.nameForFilter && nameEdit)
        // The chooser itself only swaps the last extension, which "CSV" and
        // "CSV for Excel" share.
        QObject::connect(&dialog, &QFileDialog::filterSelected, nameEdit,
                         [nameEdit, &request](const QString& filter) {
                             nameEdit->setText(request.nameForFilter(nameEdit->text(), filter));
                         });
    if (execModal(&dialog) != QDialog::Accepted)
        return {};
    request.selectedFilter = dialog.selectedNameFilter();
    // The chooser reads a typed name holding '"' as a list of quoted names
    // (quo"te's.csv would become te's.csv); a save name is one name, as
    // typed.
    if (request.mode == FileRequest::Mode::Save) {
        const QString typed = nameEdit ? nameEdit->text() : QString();
        if (typed.contains('"'))
            return QDir::toNativeSeparators(
                QDir::isAbsolutePath(typed) ? typed : dialog.directory().filePath(typed));
    }
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace zanthe
