/*
 * Builds a plain-text QMessageBox for each call, maps the chosen button set to standard buttons
 * paired with DialogResult values, and runs it through execModal. The answer is recorded with the
 * text, kind and buttons in m_history and then returned. The byte overload converts its text with
 * toDisplay and goes through the text one.
 */
#include "dialogs/MessageBox.h"

#include "dialogs/ModalSeam.h"
#include "table/ByteText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zanthe {

// With the owner as its QObject parent, the message box object goes away with its window.
MessageBox::MessageBox(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName("msgMain");
}

int MessageBox::showMessage(const QByteArray& text, Kind kind, Buttons buttons)
{
    return showMessage(toDisplay(text), kind, buttons);
}

int MessageBox::showMessage(const QString& text, Kind kind, Buttons buttons)
{
    QMessageBox box(m_owner);
    box.setObjectName("msgMainBox");
    box.setWindowTitle(kind == Kind::Warning ? tr("Warning") : tr("Information"));
    box.setIcon(kind == Kind::Warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(text);
    // Plain text, so text taken from data is never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Each button set: its buttons with their results, the default first.
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    QList<Choice> choices;
    switch (buttons) {
    case Buttons::Ok:
        choices = {{QMessageBox::Ok, ResultOk}};
        break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, ResultOk}, {QMessageBox::Cancel, ResultCancel}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, ResultYes}, {QMessageBox::No, ResultNo}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, ResultYes},
                   {QMessageBox::No, ResultNo},
                   {QMessageBox::Cancel, ResultCancel}};
        break;
    case Buttons::SaveDiscardCancel:
        choices = {{QMessageBox::Save, ResultSave},
                   {QMessageBox::Discard, ResultDiscard},
                   {QMessageBox::Cancel, ResultCancel}};
        break;
    }
    QList<QPushButton*> pushButtons;
    for (const Choice& c : choices)
        pushButtons << box.addButton(c.button);
    // The first choice is the default button: Ok, Yes or Save.
    box.setDefaultButton(pushButtons.first());
    // Escape cancels where there is a Cancel; a Yes/No question keeps the data.
    const bool cancels = choices.last().result == ResultCancel;
    // Escape by button set: Ok gives Ok, OkCancel, YesNoCancel and SaveDiscardCancel give Cancel,
    // and YesNo gives Yes.
    box.setEscapeButton(cancels || choices.size() == 1 ? pushButtons.last() : pushButtons.first());
    execModal(&box);
    // A box closed without a click answers as its escape button would.
    int result = cancels ? ResultCancel : choices.first().result;
    for (int i = 0; i < choices.size(); ++i)
        if (box.clickedButton() == pushButtons[i])
            result = choices[i].result;
    // Recorded after the answer is settled, so the history holds the result actually returned.
    m_history.append(Shown{text, kind, buttons, result});
    return result;
}

} // namespace zanthe
