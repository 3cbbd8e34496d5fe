#include "SecurityImageDialog.h"

#include "DialogParts.h"
#include "ImageView.h"
#include "dialogs/MessageBox.h"
#include "research/Challenge.h"
#include "table/ByteText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zanthe {

namespace {

constexpr int DesignWidth = 310;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    QPushButton* b = dialogparts::button(parent, name, caption, left, 171, 82, 21);
    // No key is bound: Enter in the answer field must not press a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

SecurityImageDialog::SecurityImageDialog(MessageBox* messages, const QByteArray& serviceBase,
                                         QWidget* parent)
    : QDialog(parent, dialogparts::DialogFlags)
    , m_messages(messages)
    , m_serviceBase(serviceBase)
{
    setObjectName("frmCaptcha");
    setWindowTitle(tr("Security image"));

    m_promptLabel = new QLabel(tr("Please enter the characters in the image"), this);
    m_promptLabel->setObjectName("bsSkinStdLabel2");
    m_promptLabel->setGeometry(13, 7, 238, 16);
    // The caption must show whole whatever the font.
    m_promptLabel->resize(qMax(238, m_promptLabel->sizeHint().width()), 16);

    m_imageView = new ImageView(this);
    m_imageView->setObjectName("EmbeddedWB1");
    m_imageView->setGeometry(13, 26, 280, 111);
    m_imageView->setAccessibleName(tr("Security image"));

    m_answerEdit = new QLineEdit(this);
    m_answerEdit->setObjectName("edtPassword");
    m_answerEdit->setGeometry(13, 148, 280, 15);
    m_answerEdit->setAccessibleName(tr("Characters in the image"));
    m_promptLabel->setBuddy(m_answerEdit);

    // 310 wide, or wider where the font makes the prompt longer; Ok and
    // Cancel then move by half the extra width to stay centred.
    const int width = qMax(DesignWidth, m_promptLabel->geometry().right() + 1 + 17);
    setFixedSize(width, 209);
    const int shift = (width - DesignWidth) / 2;
    m_refreshButton = makeButton(this, "bsSkinButton1", tr("Refresh"), 15);
    m_okButton = makeButton(this, "btnOk", tr("Ok"), 127 + shift);
    m_cancelButton = makeButton(this, "btnCancel", tr("Cancel"), 216 + shift);

    setTabOrder(m_answerEdit, m_refreshButton);
    setTabOrder(m_refreshButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_okButton, &QPushButton::clicked, this, &SecurityImageDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &SecurityImageDialog::cancel);
    connect(m_refreshButton, &QPushButton::clicked, this, &SecurityImageDialog::refreshImage);

    dialogparts::centreOnScreen(this);
}

void SecurityImageDialog::useSession(const std::shared_ptr<HttpSession>& session)
{
    m_imageView->useSession(session);
}

QByteArray SecurityImageDialog::password() const
{
    return fromUser(m_answerEdit->text());
}

void SecurityImageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadOnShow();
}

void SecurityImageDialog::loadOnShow()
{
    // Shown again after being hidden, the dialog keeps what it read.
    if (m_loaded)
        return;
    m_loaded = true;
    m_answerEdit->setFocus();
    loadChallenge();
}

void SecurityImageDialog::loadChallenge()
{
    const ChallengeFields fields = readChallengeFields(m_pageHtml);
    m_randomValue = fields.randomValue;
    m_seedValue = fields.seedValue;
    m_imageUrl = fields.imageUrl;
    // A refused or missing address shows as a failed load; the dialog opens
    // all the same, and the image arrives whenever it arrives.
    m_imageView->navigate(imageAddress(m_imageUrl, m_serviceBase));
}

void SecurityImageDialog::confirm()
{
    if (m_answerEdit->text().isEmpty()) {
        m_messages->showMessage(tr("Please enter a password."), MessageBox::Kind::Information,
                                MessageBox::Buttons::Ok);
        return;
    }
    done(ResultOk);
}

void SecurityImageDialog::cancel()
{
    done(ResultCancel);
}

void SecurityImageDialog::reject()
{
    done(ResultCancel);
}

void SecurityImageDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SecurityImageDialog::refreshImage()
{
    m_imageView->refresh();
}

} // namespace zanthe
