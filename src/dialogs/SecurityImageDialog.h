#pragma once

#include "dialogs/DialogResult.h"

#include <QByteArray>
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zanthe {

class HttpSession;
class ImageView;
class MessageBox;

// The security-image dialog. The caller gives it the challenge page and
// shows it modally; on showing it reads the hidden values and the image
// address from the page and loads the image. After "Ok" the caller reads the
// answer and the page's values. One dialog serves one challenge.
class SecurityImageDialog final : public QDialog {
    Q_OBJECT
public:
    // Modal results.
    using enum DialogResult;

    // messages: the main window's message box. serviceBase: the suggestion
    // service's base address, against which a relative image address is read.
    SecurityImageDialog(MessageBox* messages, const QByteArray& serviceBase,
                        QWidget* parent = nullptr);

    // The challenge page, read when the dialog first shows.
    void setPage(const QByteArray& page) { m_pageHtml = page; }
    const QByteArray& page() const { return m_pageHtml; }
    // The image comes over these connections, cookies and proxy.
    void useSession(const std::shared_ptr<HttpSession>& session);

    // What the page held, once shown: its hidden values and the image address.
    const QByteArray& randomValue() const { return m_randomValue; }
    const QByteArray& seedValue() const { return m_seedValue; }
    const QByteArray& imageUrl() const { return m_imageUrl; }
    // The typed answer as bytes.
    QByteArray password() const;

public slots:
    void confirm();
    void cancel();
    void refreshImage();
    // Closing the window by any means other than "Ok" gives Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // No key is bound: Escape does not close the dialog (Enter presses nothing
    // because no button is a default button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadOnShow();
    void loadChallenge();

    MessageBox* m_messages;
    QByteArray m_serviceBase;
    bool m_loaded = false;

    QByteArray m_pageHtml;
    QByteArray m_randomValue;
    QByteArray m_seedValue;
    QByteArray m_imageUrl;

    QLabel* m_promptLabel = nullptr;
    ImageView* m_imageView = nullptr;
    QLineEdit* m_answerEdit = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace zanthe
