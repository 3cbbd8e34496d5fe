/*
 * Builds the fixed-size Main Keyword window and keeps it open until its box holds text. Both the
 * Ok button and Enter in the box go through confirm, which closes with ResultOk or, on an empty
 * box, reports it through the shared message box and stays open; Cancel closes with ResultCancel.
 * keyword turns the box's text into bytes through fromUser.
 */
#include "MainKeywordDialog.h"

#include "DialogParts.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zanthe {

using namespace dialogparts;

MainKeywordDialog::MainKeywordDialog(MessageBox* messages, QWidget* parent)
    : QDialog(parent, DialogFlags)
    , m_messages(messages)
{
    setObjectName("frmMainKeyword");
    setWindowTitle(tr("Main Keyword"));
    setFixedSize(309, 109);

    m_keywordLabel = label(this, "bsSkinStdLabel1",
                           tr("Please type the main keyword(s) Eg: golf, soccer:"), 13, 13, 292);
    m_keywordEdit = edit(this, "edtMainKeyword", 13, 37, 280, 15);
    m_keywordEdit->setAccessibleName(tr("Main keyword"));
    m_keywordLabel->setBuddy(m_keywordEdit);
    m_okButton = button(this, "btnOk", tr("Ok"), 68, 67, 82, 21);
    m_cancelButton = button(this, "btnCancel", tr("Cancel"), 157, 67, 82, 21);
    setTabOrder(m_keywordEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_keywordEdit->setFocus();

    // The filter takes Enter in the box before the dialog's own key handling sees it, so Enter
    // runs confirm.
    m_keywordEdit->installEventFilter(this);
    connect(m_okButton, &QPushButton::clicked, this, &MainKeywordDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    centreOnScreen(this);
}

QByteArray MainKeywordDialog::keyword() const
{
    return fromUser(m_keywordEdit->text());
}

void MainKeywordDialog::confirm()
{
    // One space is a keyword too: nothing is trimmed.
    if (!m_keywordEdit->text().isEmpty()) {
        done(ResultOk);
        return;
    }
    m_messages->showMessage(tr("Please add a Main Keyword."), MessageBox::Kind::Information,
                            MessageBox::Buttons::Ok);
}

bool MainKeywordDialog::keywordKeyPressed(QKeyEvent* key)
{
    if (!isEnter(key))
        return false;
    confirm();
    // Enter is consumed even when confirm leaves the dialog open; any other key returns false and
    // reaches the box as usual.
    return true;
}

bool MainKeywordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the keyword box are taken; every other event goes on to QDialog's
    // filter.
    if (watched == m_keywordEdit && event->type() == QEvent::KeyPress)
        return keywordKeyPressed(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

} // namespace zanthe
