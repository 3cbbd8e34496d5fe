#include "FileChooser.h"

#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/Seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <climits>
#include <unistd.h>

namespace zanthe {

namespace {

// The save name as the user gave it. The chooser reads a typed name holding
// '"' as a list of quoted names (quo"te's.csv would become te's.csv); a save
// name is one name, as typed.
QString typedSaveName(const QFileDialog& dialog)
{
    const auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    const QString typed = edit ? edit->text() : QString();
    if (typed.contains('"'))
        return QDir::isAbsolutePath(typed) ? typed : dialog.directory().filePath(typed);
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// The longest file name, in bytes, that the file system holding `path`
// takes (its nearest existing folder asked).
qint64 longestName(const QString& path)
{
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    const long most =
        ::pathconf(QFile::encodeName(folder.absoluteFilePath()).constData(), _PC_NAME_MAX);
    return most > 0 ? most : NAME_MAX;
}

// The chooser alone keeps itself open without a word on a name too long for
// the file system; this one says why.
class ChooserDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        if (acceptMode() == AcceptSave) {
            const QString path = typedSaveName(*this);
            const qint64 size = QFile::encodeName(QFileInfo(path).fileName()).size();
            const qint64 most = longestName(path);
            if (!path.isEmpty() && size > most) {
                MessageBox(this).showMessage(
                    QCoreApplication::translate("zanthe::FileChooser",
                                                "The name is too long for the file system: it "
                                                "has %1 bytes, and a file name here holds at "
                                                "most %2. Choose a shorter name.")
                        .arg(size)
                        .arg(most),
                    MessageBox::Kind::Information, MessageBox::Buttons::Ok);
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

void setFileChooserHook(FileChooserHook h)
{
    seamHook<FileChooserHook>() = std::move(h);
}

QString chooseFile(QWidget* parent, FileRequest& request)
{
    if (seamHook<FileChooserHook>())
        return seamHook<FileChooserHook>()(request);

    ChooserDialog dialog(parent, request.title, request.directory, request.filter);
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
    if (request.mode == FileRequest::Mode::Save)
        return QDir::toNativeSeparators(typedSaveName(dialog));
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace zanthe
