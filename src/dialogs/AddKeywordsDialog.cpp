/*
 * The Add Keywords dialog takes either typed keywords or a list file's path, with widgets placed
 * at fixed positions by the dialogparts helpers. The OK button and Enter in either field both go
 * through confirm(). confirm() refuses two filled fields or a named file that does not exist,
 * reporting through the shared MessageBox and staying open; otherwise it closes with ResultOk.
 * Browse fills the file field from a file chooser, Cancel closes with ResultCancel, and keywords()
 * and listFile() then give what the fields hold.
 */
#include "AddKeywordsDialog.h"

#include "DialogParts.h"
#include "FileChooser.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"
#include "table/KeywordFile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zanthe {

using namespace dialogparts;

AddKeywordsDialog::AddKeywordsDialog(MessageBox* messages, QWidget* parent)
    : QDialog(parent, DialogFlags)
    , m_messages(messages)
{
    setObjectName("frmAddKeywords");
    setWindowTitle(tr("Enter Keyword(s)"));
    // The size is fixed because every child is placed by absolute geometry, not a layout.
    setFixedSize(426, 147);

    m_keywordLabel =
        label(this, "bsSkinStdLabel1", tr("Please type keyword(s) Eg: golf, soccer:"), 9, 13, 239);
    m_keywordEdit = edit(this, "edtAddKeyword", 9, 33, 326, 15);
    m_keywordEdit->setAccessibleName(tr("Keywords to add"));
    m_keywordLabel->setBuddy(m_keywordEdit);
    m_listLabel = label(this, "bsSkinStdLabel2",
                        tr("Or add a file with a keyword list (one group of keywords per line):"),
                        9, 59, 378);
    m_listEdit = edit(this, "edtList", 9, 78, 326, 15);
    m_listEdit->setAccessibleName(tr("Keyword list file"));
    m_listLabel->setBuddy(m_listEdit);
    m_browseButton = button(this, "btnBrowse", tr("Browse"), 344, 77, 63, 21);
    m_okButton = button(this, "btnOk", tr("Ok"), 102, 107, 82, 21);
    m_cancelButton = button(this, "btnCancel", tr("Cancel"), 190, 107, 82, 21);
    // Tab follows the layout: a blank typed after one Tab lands in the file
    // field, never on a button.
    setTabOrder(m_keywordEdit, m_listEdit);
    setTabOrder(m_listEdit, m_browseButton);
    setTabOrder(m_browseButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_keywordEdit->setFocus();

    // The dialog filters key presses on both fields so that Enter confirms from either.
    m_keywordEdit->installEventFilter(this);
    m_listEdit->installEventFilter(this);
    connect(m_okButton, &QPushButton::clicked, this, &AddKeywordsDialog::confirm);
    connect(m_browseButton, &QPushButton::clicked, this, &AddKeywordsDialog::browseForList);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    centreOnScreen(this);
}

QByteArray AddKeywordsDialog::keywords() const
{
    // Both getters read the fields as they stand, so they mean something only after confirm()
    // accepted them.
    return fromUser(m_keywordEdit->text());
}

QString AddKeywordsDialog::listFile() const
{
    return m_listEdit->text();
}

void AddKeywordsDialog::confirm()
{
    // Emptiness is tested on the raw text, so a field holding only spaces counts as filled.
    const bool keywordTyped = !m_keywordEdit->text().isEmpty();
    const bool fileNamed = !m_listEdit->text().isEmpty();
    if (keywordTyped && fileNamed) {
        m_messages->showMessage(tr("Please select only one way to add keywords."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    if (fileNamed && !keywordFileExists(m_listEdit->text())) {
        m_messages->showMessage(tr("Please select a valid file."), MessageBox::Kind::Information,
                                MessageBox::Buttons::Ok);
        return;
    }
    // Both boxes empty closes too; the opener then adds nothing.
    done(ResultOk);
}

void AddKeywordsDialog::browseForList()
{
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.title = tr("Open file");
    request.filter = tr("Text files (*.txt)");
    const QString chosen = chooseFile(this, request);
    // A cancelled chooser gives an empty name and leaves the field as it was.
    if (!chosen.isEmpty())
        m_listEdit->setText(chosen);
}

bool AddKeywordsDialog::keywordKeyPressed(QKeyEvent* key)
{
    // Enter or Return returns true, so the event is consumed; other keys return false, so the
    // field gets them as usual.
    if (!isEnter(key))
        return false;
    confirm();
    return true;
}

bool AddKeywordsDialog::listKeyPressed(QKeyEvent* key)
{
    if (!isEnter(key))
        return false;
    confirm();
    return true;
}

bool AddKeywordsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_keywordEdit)
            return keywordKeyPressed(key);
        if (watched == m_listEdit)
            return listKeyPressed(key);
    }
    // Non-key events, and key presses on other objects, go to the base filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace zanthe
