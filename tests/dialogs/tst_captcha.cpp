/*
 * Tests the security-image dialog against a loopback SuggestServer that serves the challenge image
 * and records each request's target. Before each test, init starts a fresh server serving a 120x40
 * PNG and empties the shared message box's history; cleanup clears any modal hook and stops the
 * server. A dialog gets a challenge page, from which it takes the random value, the seed and the
 * image address; the image then loads asynchronously into an ImageView, so checks on it wait with
 * QTRY. Modal runs go through execModal with a hook that acts on the open dialog, while a 5-second
 * timer ends the dialog with 99 so a hook that fails to close it cannot hang the run.
 */
#include "DialogWidgets.h"
#include "ModalScript.h"
#include "SuggestServer.h"
#include "TestSupport.h"

#include "dialogs/ImageView.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SecurityImageDialog.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// Encodes the image into memory in the named format; the tests feed these bytes to the server as
// the image body.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A one-colour picture; the tests tell which image the view shows by its size alone, so each load
// uses a different size.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A 1x1 GIF (Qt reads GIF but cannot write it).
const QByteArray TinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                         "\x02\x02"
                         "D\x01\x00;",
                         43);

} // namespace

// Registered through ZANTHE_TEST, so the runner in TestMain runs it with the others or alone by
// its class name.
class TestCaptcha final : public QObject {
    Q_OBJECT

    QWidget m_owner; // stands in for the main window that owns m_messages
    // Parented to m_owner, which is declared first and so exists before this initializer runs; the
    // box is deleted with the owner.
    MessageBox* m_messages = new MessageBox(&m_owner);
    // Remade in init and dropped in cleanup, so each test's lists of requested targets start
    // empty.
    std::unique_ptr<SuggestServer> m_server;

    // Sets the page but does not show the dialog; the unique_ptr destroys the dialog when the test
    // ends, before cleanup stops the server.
    std::unique_ptr<SecurityImageDialog> dialogFor(const QByteArray& page)
    {
        auto d = std::make_unique<SecurityImageDialog>(m_messages, m_server->base());
        d->setPage(page);
        return d;
    }
    // For tests that check the page's values and the image load right away, without a modal run.
    std::unique_ptr<SecurityImageDialog> shownDialogFor(const QByteArray& page)
    {
        auto d = dialogFor(page);
        d->show();
        return d;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<SuggestServer>();
        m_server->setImage(encoded(picture(120, 40), "PNG"));
        m_messages->clearHistory();
    }
    void cleanup()
    {
        // A hook left over from a modal test would otherwise act on the next test's dialogs.
        setModalHook({});
        m_server.reset();
    }

    void layoutAndTexts()
    {
        auto d = dialogFor({});
        QCOMPARE(d->objectName(), QString("frmCaptcha"));
        QCOMPARE(d->windowTitle(), QString("Security image"));
        // Exact pixel sizes and positions; the widget test runner sets 96 DPI, so they do not vary
        // with the screen.
        QCOMPARE(d->size(), QSize(310, 209));
        QCOMPARE(widgets(*d).promptLabel()->text(),
                 QString("Please enter the characters in the image"));
        QCOMPARE(widgets(*d).promptLabel()->pos(), QPoint(13, 7));
        QCOMPARE(widgets(*d).imageView()->geometry(), QRect(13, 26, 280, 111));
        QCOMPARE(widgets(*d).answerEdit()->x(), 13);
        QCOMPARE(widgets(*d).answerEdit()->width(), 280);
        QCOMPARE(widgets(*d).refreshButton()->text(), QString("Refresh"));
        QCOMPARE(widgets(*d).okButton()->text(), QString("Ok"));
        QCOMPARE(widgets(*d).cancelButton()->text(), QString("Cancel"));
        QCOMPARE(widgets(*d).refreshButton()->geometry(), QRect(15, 171, 82, 21));
        QCOMPARE(widgets(*d).okButton()->geometry(), QRect(127, 171, 82, 21));
        QCOMPARE(widgets(*d).cancelButton()->geometry(), QRect(216, 171, 82, 21));
        // With no default or auto-default button, Enter in the answer field has no button to
        // press; enterIsNotBound checks that effect.
        for (QPushButton* b :
             {widgets(*d).refreshButton(), widgets(*d).okButton(), widgets(*d).cancelButton()}) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
        // Only the close button may be in the title bar.
        QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowContextHelpButtonHint));
        // An empty page yields empty values and no image address.
        QVERIFY(d->randomValue().isEmpty() && d->seedValue().isEmpty() && d->imageUrl().isEmpty());
        QVERIFY(d->page().isEmpty());
    }

    // Showing reads the page and loads the image; Refresh fetches it again
    // and leaves the fields alone.
    void showAndRefresh()
    {
        // The page writes the address with "&amp;"; the dialog decodes it, so both imageUrl and
        // the target the server saw hold a plain "&".
        auto d =
            shownDialogFor(challengePage("123", "abc", m_server->base() + "/image?id=1&amp;x=2"));
        QCOMPARE(d->randomValue(), QByteArray("123"));
        QCOMPARE(d->seedValue(), QByteArray("abc"));
        QCOMPARE(d->imageUrl(), m_server->base() + "/image?id=1&x=2");
        QTRY_COMPARE(widgets(*d).imageView()->state(), ImageView::State::Shown);
        QCOMPARE(widgets(*d).imageView()->picture().size(), QSize(120, 40));
        QCOMPARE(widgets(*d).imageView()->statusText(), QString());
        QCOMPARE(m_server->imageTargets(), QByteArrayList{"/image?id=1&x=2"});
        QVERIFY(d->isVisible());

        // A 90x30 picture, so the view's size shows whether Refresh really loaded a second time.
        m_server->setImage(encoded(picture(90, 30), "PNG"));
        QTest::mouseClick(widgets(*d).refreshButton(), Qt::LeftButton);
        // Waits for the second request before looking at the picture, since the load is
        // asynchronous.
        QTRY_COMPARE(m_server->imageTargets().size(), 2);
        QTRY_COMPARE(widgets(*d).imageView()->picture().size(), QSize(90, 30));
        QCOMPARE(m_server->imageTargets().last(), QByteArray("/image?id=1&x=2"));
        QCOMPARE(d->randomValue(), QByteArray("123"));
        QCOMPARE(d->seedValue(), QByteArray("abc"));
        QCOMPARE(d->imageUrl(), m_server->base() + "/image?id=1&x=2");
        QVERIFY(d->isVisible());
    }

    void imageFormatsAndFit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QSize>("shown");
        // Pictures are fitted into the 280x111 view keeping their proportions and are never
        // enlarged: 840x111 is scaled by 1/3 to 280x37, 100x222 by 1/2 to 50x111, 560x222 by 1/2
        // to 280x111.
        QTest::newRow("png small")
            << encoded(picture(200, 60), "PNG") << QByteArray("image/png") << QSize(200, 60);
        QTest::newRow("png exact")
            << encoded(picture(280, 111), "PNG") << QByteArray("image/png") << QSize(280, 111);
        QTest::newRow("png twice the area")
            << encoded(picture(560, 222), "PNG") << QByteArray("image/png") << QSize(280, 111);
        QTest::newRow("png too wide")
            << encoded(picture(840, 111), "PNG") << QByteArray("image/png") << QSize(280, 37);
        QTest::newRow("png too tall")
            << encoded(picture(100, 222), "PNG") << QByteArray("image/png") << QSize(50, 111);
        QTest::newRow("gif") << TinyGif << QByteArray("image/gif") << QSize(1, 1);
        QTest::newRow("jpeg") << encoded(picture(150, 50), "JPEG") << QByteArray("image/jpeg")
                              << QSize(150, 50);
        QTest::newRow("bmp") << encoded(picture(150, 50), "BMP") << QByteArray("image/bmp")
                             << QSize(150, 50);
        // The picture's own bytes decide, not the label the server puts on it.
        QTest::newRow("mislabelled png")
            << encoded(picture(70, 20), "PNG") << QByteArray("text/plain") << QSize(70, 20);
    }
    void imageFormatsAndFit()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QSize, shown);
        m_server->setImage(body, type);
        auto d = shownDialogFor(challengePage("1", "2", "/image"));
        // Waits for the load to end either way, then demands Shown, so a failed load is reported
        // as the wrong state rather than as a timeout.
        QTRY_VERIFY(widgets(*d).imageView()->state() != ImageView::State::Loading);
        QCOMPARE(widgets(*d).imageView()->state(), ImageView::State::Shown);
        QCOMPARE(widgets(*d).imageView()->picture().size(), shown);
    }

    void relativeAddress()
    {
        // A relative address stays relative in imageUrl; the view resolves it against the server's
        // base, as the last check shows.
        auto d = shownDialogFor(challengePage("1", "2", "/image?rel=1&amp;t=9"));
        QCOMPARE(d->imageUrl(), QByteArray("/image?rel=1&t=9"));
        QTRY_COMPARE(widgets(*d).imageView()->state(), ImageView::State::Shown);
        QCOMPARE(m_server->imageTargets(), QByteArrayList{"/image?rel=1&t=9"});
        QCOMPARE(widgets(*d).imageView()->url().toString(),
                 QString(m_server->base() + "/image?rel=1&t=9"));
    }

    // Addresses the page must not make the dialog open: shown as a failed
    // load, nothing is fetched, the dialog opens with its values.
    void refusedAddress_data()
    {
        QTest::addColumn<QByteArray>("src");
        QTest::newRow("file") << QByteArray("file:///etc/hostname");
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)");
        QTest::newRow("data") << QByteArray("data:image/png;base64,iVBORw0KGgo=");
        QTest::newRow("empty") << QByteArray();
    }
    void refusedAddress()
    {
        QFETCH(QByteArray, src);
        auto d = shownDialogFor(challengePage("77", "golf", src));
        // Checked without waiting: the refusal is settled when the dialog is shown, with no
        // request made.
        QCOMPARE(widgets(*d).imageView()->state(), ImageView::State::Failed);
        QCOMPARE(widgets(*d).imageView()->statusText(), ImageView::failedText());
        QCOMPARE(d->imageUrl(), src);
        QCOMPARE(d->randomValue(), QByteArray("77"));
        QCOMPARE(d->seedValue(), QByteArray("golf"));
        QTest::mouseClick(widgets(*d).refreshButton(), Qt::LeftButton);
        // A fixed wait, because nothing should happen; it gives a wrongly started request time to
        // reach the server before the checks.
        QTest::qWait(100);
        QCOMPARE(widgets(*d).imageView()->state(), ImageView::State::Failed);
        QVERIFY(m_server->imageTargets().isEmpty());
        // Neither the image nor any page was asked for.
        QVERIFY(m_server->pageTargets().isEmpty());
        QVERIFY(d->isVisible());
    }

    // A failed load says so and keeps the dialog; Refresh tries again.
    void failedLoadThenRefresh_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << encoded(picture(10, 10), "PNG");
        QTest::newRow("not a picture") << 200 << QByteArray("<html>nope</html>");
        QTest::newRow("empty body") << 200 << QByteArray();
        // A few kilobytes that would unpack to 64 MB: refused, not decoded.
        QImage huge(8000, 8000, QImage::Format_Indexed8);
        huge.setColorTable({qRgb(255, 255, 255)});
        huge.fill(0);
        QTest::newRow("picture too large to unpack") << 200 << encoded(huge, "PNG");
    }
    void failedLoadThenRefresh()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The first answer uses this row's status and body; the second, set below, is a good PNG.
        m_server->setImage(body, "image/png", status);
        auto d = shownDialogFor(challengePage("1", "2", "/image"));
        QTRY_COMPARE(widgets(*d).imageView()->state(), ImageView::State::Failed);
        QCOMPARE(widgets(*d).imageView()->statusText(), ImageView::failedText());
        QVERIFY(d->isVisible());

        m_server->setImage(encoded(picture(64, 32), "PNG"));
        QTest::mouseClick(widgets(*d).refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(widgets(*d).imageView()->state(), ImageView::State::Shown);
        QCOMPARE(widgets(*d).imageView()->picture().size(), QSize(64, 32));
        // Two requests: the failed one and the one made by Refresh.
        QCOMPARE(m_server->imageTargets().size(), 2);
    }

    // The dialog answers while the image is still on its way.
    void slowImageDoesNotBlock()
    {
        // The 1500 keeps the image on its way while the hook runs, and it stays well under the
        // 5000 ms guard.
        m_server->setImage(encoded(picture(60, 20), "PNG"), "image/png", 200, 1500);
        auto d = dialogFor(challengePage("1", "2", "/image"));
        int result = -1;
        QString statusWhileOpen;
        setModalHook([&](QDialog* dlg) {
            auto* c = qobject_cast<SecurityImageDialog*>(dlg);
            statusWhileOpen = widgets(*c).imageView()->statusText();
            QTest::mouseClick(widgets(*c).cancelButton(), Qt::LeftButton);
        });
        // 99 matches neither result, so a dialog the hook could not close fails the result check
        // instead of hanging.
        QTimer::singleShot(5000, d.get(), [&] { d->done(99); }); // never hang
        // execModal runs the hook on the open dialog; the hook reads the status and then cancels.
        result = execModal(d.get());
        QCOMPARE(statusWhileOpen, ImageView::loadingText());
        QCOMPARE(result, SecurityImageDialog::ResultCancel);
        // Answered before the image came: a dialog that waited would show it.
        QVERIFY(widgets(*d).imageView()->state() != ImageView::State::Shown);
    }

    void emptyAnswer()
    {
        // Answers the message boxes that appear and records their texts; any box it did not expect
        // counts in unexpected.
        MessageAnswerer answers{true};
        auto d = shownDialogFor(challengePage("1", "2", "/image"));
        QTest::mouseClick(widgets(*d).okButton(), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{"Please enter a password."});
        QCOMPARE(m_messages->history().size(), 1);
        QCOMPARE(m_messages->history().first().kind, MessageBox::Kind::Information);
        QCOMPARE(m_messages->history().first().buttons, MessageBox::Buttons::Ok);
        QVERIFY(d->isVisible());
        // A result of 0 means the dialog has not finished: the empty answer kept it open.
        QCOMPARE(d->result(), 0);
        QCOMPARE(d->randomValue(), QByteArray("1"));

        // One blank is an answer.
        QTest::keyClicks(widgets(*d).answerEdit(), " ");
        QTest::mouseClick(widgets(*d).okButton(), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), SecurityImageDialog::ResultOk);
        // The answer is kept as typed; a lone blank is not trimmed to empty.
        QCOMPARE(d->password(), QByteArray(" "));
        QCOMPARE(answers.unexpected, 0);
    }

    void modalResult_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("ok with an answer") << "ok" << int(SecurityImageDialog::ResultOk);
        QTest::newRow("cancel button") << "cancel" << int(SecurityImageDialog::ResultCancel);
        QTest::newRow("window closed") << "close" << int(SecurityImageDialog::ResultCancel);
    }
    void modalResult()
    {
        QFETCH(QString, action);
        auto d = dialogFor(challengePage("1", "2", "/image"));
        // The action is captured by value; every path types the answer first, so the password
        // check below holds for Cancel and close too.
        setModalHook([action](QDialog* dlg) {
            auto* c = qobject_cast<SecurityImageDialog*>(dlg);
            QTest::keyClicks(widgets(*c).answerEdit(), "x7 K");
            if (action == "ok")
                QTest::mouseClick(widgets(*c).okButton(), Qt::LeftButton);
            else if (action == "cancel")
                QTest::mouseClick(widgets(*c).cancelButton(), Qt::LeftButton);
            else
                c->close();
        });
        QTimer::singleShot(5000, d.get(), [&] { d->done(99); });
        // QTEST compares the modal result with this row's "result" column.
        QTEST(execModal(d.get()), "result");
        // The answer stays readable after the dialog has ended, whatever the way it ended.
        QCOMPARE(d->password(), QByteArray("x7 K"));
    }

    // No key is bound: Enter in the answer field presses nothing, Escape
    // does not close the dialog.
    void enterIsNotBound()
    {
        auto d = shownDialogFor(challengePage("1", "2", "/image"));
        // Waits until the window is active, so the key events reach the focused answer field.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        int pressed = 0;
        for (QPushButton* b :
             {widgets(*d).refreshButton(), widgets(*d).okButton(), widgets(*d).cancelButton()})
            connect(b, &QPushButton::clicked, d.get(), [&pressed] { ++pressed; });
        QTest::keyClicks(widgets(*d).answerEdit(), "abcd");
        QVERIFY(widgets(*d).answerEdit()->hasFocus());
        QTest::keyClick(widgets(*d).answerEdit(), Qt::Key_Return);
        QTest::keyClick(widgets(*d).answerEdit(), Qt::Key_Enter);
        QTest::keyClick(widgets(*d).answerEdit(), Qt::Key_Escape);
        // No button's clicked signal fired for Return, Enter or Escape.
        QCOMPARE(pressed, 0);
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
        // No message was shown either.
        QVERIFY(m_messages->history().isEmpty());
    }
};

// Adds TestCaptcha to the registry that the runner's main loop walks.
ZANTHE_TEST(TestCaptcha)
#include "tst_captcha.moc"
