#include "SearchTypeDialog.h"

#include "DialogParts.h"

#include <QCheckBox>
#include <QPushButton>

namespace zanthe {

namespace {

QCheckBox* makeBox(QWidget* parent, const char* name, const QString& caption,
                   const QString& accessibleName, int top, int width, bool ticked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setAccessibleName(accessibleName);
    box->setAccessibleDescription(caption);
    box->setObjectName(QString::fromLatin1(name));
    // The caption must show whole whatever the font.
    box->setGeometry(11, top, qMax(width, box->sizeHint().width()), 20);
    box->setChecked(ticked);
    return box;
}

} // namespace

SearchTypeDialog::SearchTypeDialog(QWidget* parent)
    : QDialog(parent, dialogparts::DialogFlags)
{
    setObjectName("frmSelSearch");
    setWindowTitle(tr("Select Search Type"));

    m_preciseBox =
        makeBox(this, "bsSkinCheckRadioBox1",
                tr("Precise Search Eg: \"golf clubs\" Should appear the word in the same order."),
                tr("Precise Search"), 15, 397, true);
    m_broadBox = makeBox(
        this, "bsSkinCheckRadioBox2",
        tr("Broad Search Eg: golf clubs, any word no matther the order or position in the text."),
        tr("Broad Search"), 41, 446, false);
    // 480 wide, or wider where the font makes a caption longer.
    const int width =
        qMax(480, qMax(m_preciseBox->geometry().right(), m_broadBox->geometry().right()) + 1 + 11);
    setFixedSize(width, 114);
    // Widened, the buttons move by half the extra width to stay centred.
    const int shift = (width - 480) / 2;
    m_okButton = dialogparts::button(this, "btnOk", tr("Ok"), 161 + shift, 75, 81, 21);
    m_cancelButton = dialogparts::button(this, "btnCancel", tr("Cancel"), 251 + shift, 75, 82, 21);
    m_okButton->setDefault(true);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the screen, not over the owner.
    dialogparts::centreOnScreen(this);
}

bool SearchTypeDialog::preciseSearch() const
{
    // Only the first box counts.
    return m_preciseBox->isChecked();
}

} // namespace zanthe
