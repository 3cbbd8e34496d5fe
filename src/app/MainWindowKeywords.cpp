// The Main Keyword and Add Keywords buttons; lists and results files go
// through KeywordFiles.
#include "app/MainWindow.h"

#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/ModalSeam.h"
#include "table/KeywordTableModel.h"

namespace zanthe {

void MainWindow::enterMainKeyword()
{
    MainKeywordDialog dialog(m_messages, this);
    // Any result but OK, such as a cancel, leaves the keyword and status as they were.
    if (execModal(&dialog) != MainKeywordDialog::ResultOk)
        return;
    setMainKeyword(dialog.keyword());
    // This clears the status text, and any run address still waiting to be shown.
    setStatusText({});
}

void MainWindow::addKeywords()
{
    AddKeywordsDialog dialog(m_messages, this);
    if (execModal(&dialog) != AddKeywordsDialog::ResultOk)
        return;
    const QByteArray keywords = dialog.keywords();
    // With no typed keywords, the list file chosen in the dialog is imported instead.
    if (keywords.isEmpty()) {
        importKeywordList(dialog.listFile());
        return;
    }
    // The new row's number is one past the count: with 4 rows it gets "5", and its four other
    // cells start empty.
    m_model->appendRow(QByteArray::number(m_model->count() + 1), {keywords, {}, {}, {}, {}});
    setItemCountText(itemsListedText(m_model->count()));
}

void MainWindow::importKeywordList(const QString& path)
{
    m_files->importKeywordList(path);
}

void MainWindow::saveResults()
{
    m_files->exportResults();
}

bool MainWindow::exportResults()
{
    return m_files->exportResults();
}

} // namespace zanthe
