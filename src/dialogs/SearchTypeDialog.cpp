#include "SearchTypeDialog.h"

#include "DialogParts.h"

#include <QCheckBox>
#include <QPushButton>

namespace zanthe {

namespace {

QCheckBox* makeBox(QWidget* parent, const char* name, const char* caption, int top, int width,
                   bool ticked)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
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
    setWindowTitle("Select Search Type");

    m_preciseBox =
        makeBox(this, "bsSkinCheckRadioBox1",
                "Precise Search Eg: \"golf clubs\" Should appear the word in the same order.", 15,
                397, true);
    m_broadBox = makeBox(
        this, "bsSkinCheckRadioBox2",
        "Broad Search Eg: golf clubs, any word no matther the order or position in the text.", 41,
        446, false);
    // 480 wide, or wider where the font makes a caption longer.
    const int width =
        qMax(480, qMax(m_preciseBox->geometry().right(), m_broadBox->geometry().right()) + 1 + 11);
    setFixedSize(width, 114);
    // Widened, the buttons move by half the extra width to stay centred.
    const int shift = (width - 480) / 2;
    m_okButton = dialogparts::button(this, "btnOk", "Ok", 161 + shift, 75, 81, 21);
    m_cancelButton = dialogparts::button(this, "btnCancel", "Cancel", 251 + shift, 75, 82, 21);
    m_okButton->setDefault(true);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the screen, not over the owner.
    dialogparts::centreOnScreen(this);
}

} // namespace zanthe
