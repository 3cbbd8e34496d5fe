#pragma once

#include <QObject>

namespace zanthe {

class KeywordTableModel;
class MainWindow;
class MessageBox;

// Keywords typed in: the Main Keyword button sets the keyword Gather
// Keywords starts from, Add Keywords appends one to the table or imports the
// list file it names (the window's importKeywordList, KeywordFiles).
class KeywordEntry final : public QObject {
public:
    // window: the dialogs' owner, and where the main keyword, the status and
    // the item count are.
    KeywordEntry(MainWindow* window, KeywordTableModel* model, MessageBox* messages,
                 QObject* parent = nullptr);

    void enterMainKeyword();
    void addKeywords();

private:
    MainWindow* m_window;
    KeywordTableModel* m_model;
    MessageBox* m_messages;
};

} // namespace zanthe
