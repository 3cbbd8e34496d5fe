// The Main Keyword and Add Keywords buttons.
#include "app/KeywordEntry.h"

#include "app/MainWindow.h"
#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/ModalSeam.h"
#include "table/KeywordTableModel.h"

namespace zanthe {

KeywordEntry::KeywordEntry(MainWindow* window, KeywordTableModel* model, MessageBox* messages,
                           QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_model(model)
    , m_messages(messages)
{}

void KeywordEntry::enterMainKeyword()
{
    MainKeywordDialog dialog(m_messages, m_window);
    // Cancel leaves the main keyword and the status as they were.
    if (execModal(&dialog) != MainKeywordDialog::ResultOk)
        return;
    m_window->setMainKeyword(dialog.keyword());
    // The status is cleared once a new main keyword is set.
    m_window->setStatusText({});
}

void KeywordEntry::addKeywords()
{
    AddKeywordsDialog dialog(m_messages, m_window);
    if (execModal(&dialog) != AddKeywordsDialog::ResultOk)
        return;
    const QByteArray keywords = dialog.keywords();
    // An empty keyword means the dialog named a list file instead; the window's import handles it
    // and its questions.
    if (keywords.isEmpty()) {
        m_window->importKeywordList(dialog.listFile());
        return;
    }
    // The new row is numbered one past the current count (a table of 3 rows gets "4"), with its
    // four other cells empty.
    m_model->appendRow(QByteArray::number(m_model->count() + 1), {keywords, {}, {}, {}, {}});
    m_window->setItemCountText(itemsListedText(m_model->count()));
}

} // namespace zanthe
