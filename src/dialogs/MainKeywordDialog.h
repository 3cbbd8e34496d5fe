#pragma once

#include "dialogs/DialogResult.h"

#include <QByteArray>
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanthe {

class MessageBox;

// The Main Keyword dialog: asks for the seed phrase of "Gather Keywords".
// Closes with ResultOk only when the box holds some text.
class MainKeywordDialog final : public QDialog {
    Q_OBJECT
public:
    using enum DialogResult;

    // Messages go through the main window's message box.
    explicit MainKeywordDialog(MessageBox* messages, QWidget* parent = nullptr);

    // The typed keyword as bytes, untrimmed.
    QByteArray keyword() const;

public slots:
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keywordKeyPressed(QKeyEvent* key);

    MessageBox* m_messages;
    QLabel* m_keywordLabel = nullptr;
    QLineEdit* m_keywordEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace zanthe
