// Keyword entry, list import, column sorting and export handlers.
#include "app/MainWindow.h"

#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "table/ByteText.h"
#include "table/CsvExport.h"
#include "table/KeywordFile.h"
#include "table/KeywordTableModel.h"
#include "table/Sorting.h"
#include "web/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace zanthe {

void MainWindow::enterMainKeyword()
{
    MainKeywordDialog dialog(m_messages, this);
    if (execModal(&dialog) != MainKeywordDialog::ResultOk)
        return;
    m_mainKeyword = fromUser(dialog.m_keywordEdit->text());
    m_mainKeywordText->setText(toDisplay("Main Keyword: " + m_mainKeyword));
    setStatusText({});
}

void MainWindow::addKeywords()
{
    AddKeywordsDialog dialog(m_messages, this);
    if (execModal(&dialog) != AddKeywordsDialog::ResultOk)
        return;
    const QString keyword = dialog.m_keywordEdit->text();
    if (keyword.isEmpty()) {
        loadKeywordFile(QFile::encodeName(dialog.m_listEdit->text()));
        return;
    }
    m_model->appendRow(QByteArray::number(m_model->count() + 1),
                       {fromUser(keyword), {}, {}, {}, {}});
    setItemCountText(itemsListedText(m_model->count()));
}

void MainWindow::loadKeywordFile(const QByteArray& fileName)
{
    const QString path = QFile::decodeName(fileName);
    if (!keywordFileExists(path))
        return;
    // Read first: a file that cannot be read must not cost the table.
    const KeywordFileRead read = readKeywordFile(path);
    if (!read.ok) {
        m_messages->showMessage(
            QString("The keyword list %1 could not be read: %2").arg(path, read.error),
            MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    // Numbers go on from the old row count although the old rows go.
    const int oldCount = m_model->count();
    m_model->clear();
    m_model->appendRows(keywordRowsFromLines(read.lines, oldCount + 1));
    setItemCountText(totalText(m_model->count()));
}

void MainWindow::saveResults()
{
    exportResults();
}

void MainWindow::exportResults()
{
    if (m_model->count() == 0) {
        m_messages->showMessage(QByteArray("You don't have any data to save."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = "Save file";
    request.filter = "CSV files (*.csv)";
    if (m_lastExportPath.isEmpty()) {
        request.directory = programFolder();
    } else {
        const QFileInfo last(m_lastExportPath);
        request.directory = last.absolutePath();
        request.fileName = last.fileName();
    }
    const QString chosen = chooseFile(this, request);
    if (chosen.isEmpty())
        return;
    const QString path = withCsvExtension(chosen);
    m_lastExportPath = path;

    const CsvWriteResult saved = saveCsvFile(path, *m_model);
    if (!saved.ok)
        m_messages->showMessage(
            QString("The file %1 could not be saved: %2").arg(path, saved.error),
            MessageBox::Kind::Information, MessageBox::Buttons::Ok);
}

void MainWindow::sortByColumn(int column)
{
    // While a run holds the table the header raises no clicks.
    if (!m_table->horizontalHeader()->sectionsClickable())
        return;
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else
        m_sortColumn = column;
    sortTable(*m_model, column, m_sortAscending);
    m_table->showSortOrder(column, m_sortAscending);
}

} // namespace zanthe
