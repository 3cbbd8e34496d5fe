/*
 * Runs MessageBox::showMessage once per button set, with the modal hook catching the QMessageBox
 * it runs. The hook records the button texts, then presses Enter, Escape or the button named in
 * the row. The test then checks the shown texts (sorted), the returned answer, and the result and
 * buttons saved in the box's history. The hook is cleared right after the call so that later tests
 * run without it.
 */
#include "TestSupport.h"

#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace zanthe;

// Lets a Buttons value be a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(zanthe::MessageBox::Buttons)

class TestMessageBox final : public QObject {
    Q_OBJECT
private slots:
    // Each button set: the buttons shown, and the answer of Enter, Escape
    // and each button. Enter and Escape of a question about the user's
    // rows keep them (Yes, Save; Escape cancels or, without Cancel, keeps).
    void answers_data()
    {
        using B = MessageBox::Buttons;
        QTest::addColumn<MessageBox::Buttons>("buttons");
        QTest::addColumn<QString>("press"); // "Enter", "Escape" or a button's text
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("result");
        // The ampersands mark mnemonics and are part of the texts the box reports.
        const QStringList ok{"OK"}, okCancel{"OK", "Cancel"}, yesNo{"&Yes", "&No"},
            yesNoCancel{"&Yes", "&No", "Cancel"}, save{"Save", "Discard", "Cancel"};
        QTest::newRow("Ok, Enter") << B::Ok << "Enter" << ok << int(MessageBox::ResultOk);
        // With only Ok, Escape also answers Ok.
        QTest::newRow("Ok, Escape") << B::Ok << "Escape" << ok << int(MessageBox::ResultOk);
        QTest::newRow("OkCancel, Enter")
            << B::OkCancel << "Enter" << okCancel << int(MessageBox::ResultOk);
        QTest::newRow("OkCancel, Escape")
            << B::OkCancel << "Escape" << okCancel << int(MessageBox::ResultCancel);
        QTest::newRow("YesNo, Enter") << B::YesNo << "Enter" << yesNo << int(MessageBox::ResultYes);
        // Without Cancel, Escape on a yes/no question answers Yes.
        QTest::newRow("YesNo, Escape")
            << B::YesNo << "Escape" << yesNo << int(MessageBox::ResultYes);
        QTest::newRow("YesNo, No") << B::YesNo << "&No" << yesNo << int(MessageBox::ResultNo);
        QTest::newRow("YesNoCancel, Enter")
            << B::YesNoCancel << "Enter" << yesNoCancel << int(MessageBox::ResultYes);
        QTest::newRow("YesNoCancel, No")
            << B::YesNoCancel << "&No" << yesNoCancel << int(MessageBox::ResultNo);
        QTest::newRow("YesNoCancel, Escape")
            << B::YesNoCancel << "Escape" << yesNoCancel << int(MessageBox::ResultCancel);
        QTest::newRow("SaveDiscardCancel, Enter")
            << B::SaveDiscardCancel << "Enter" << save << int(MessageBox::ResultSave);
        QTest::newRow("SaveDiscardCancel, Discard")
            << B::SaveDiscardCancel << "Discard" << save << int(MessageBox::ResultDiscard);
        QTest::newRow("SaveDiscardCancel, Cancel")
            << B::SaveDiscardCancel << "Cancel" << save << int(MessageBox::ResultCancel);
        // Escape answers Cancel whenever the set includes Cancel.
        QTest::newRow("SaveDiscardCancel, Escape")
            << B::SaveDiscardCancel << "Escape" << save << int(MessageBox::ResultCancel);
    }
    void answers()
    {
        QFETCH(MessageBox::Buttons, buttons);
        QFETCH(QString, press);
        QFETCH(QStringList, shown);
        QFETCH(int, result);
        QWidget owner;
        MessageBox messages(&owner);
        QStringList seen;
        // Receives the dialog that showMessage runs modally; qobject_cast fails the row if it is
        // not a QMessageBox.
        setModalHook([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            if (press == "Enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == press)
                        QTest::mouseClick(b, Qt::LeftButton);
            // If nothing the hook pressed closed the box, rejecting it lets showMessage return
            // instead of waiting.
            if (box->isVisible())
                box->reject();
        });
        const int answer =
            messages.showMessage(QString("Question?"), MessageBox::Kind::Information, buttons);
        // Cleared at once, because the lambda captures locals of this test by reference.
        setModalHook({});
        // Sorting makes the comparison ignore the order in which the box lists its buttons.
        seen.sort();
        shown.sort();
        QCOMPARE(seen, shown);
        QCOMPARE(answer, result);
        // Each call leaves a history entry that holds its result and the button set it was shown
        // with.
        QCOMPARE(messages.history().last().result, result);
        QCOMPARE(messages.history().last().buttons, buttons);
    }
};

ZANTHE_TEST(TestMessageBox)
#include "tst_messagebox.moc"
