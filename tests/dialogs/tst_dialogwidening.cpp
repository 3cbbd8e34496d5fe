/*
 * Each data row picks one dialog and an application font size, builds that dialog, and measures
 * how far it grew beyond its design width. It then expects Ok and Cancel to keep their design
 * geometry, moved right by half that growth. The font is set globally before construction, so the
 * dialog lays itself out for it, and cleanup puts the saved font back after every row.
 */
#include "DialogWidgets.h"
#include "TestSupport.h"

#include "dialogs/MessageBox.h"
#include "dialogs/SearchTypeDialog.h"
#include "dialogs/SecurityImageDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zanthe;

// Widened for a large font, the Select Search Type and security-image
// dialogs keep Ok and Cancel where they were relative to the middle, so the
// pair stays centred under the content.
class TestDialogWidening final : public QObject {
    Q_OBJECT
    QFont m_font;

private slots:
    // Saves the starting font once so cleanup can restore it; without that, a 16-point row would
    // leave every later row and test with the large font.
    void initTestCase() { m_font = QApplication::font(); }
    // Runs after each data row, including a row that failed part-way.
    void cleanup() { QApplication::setFont(m_font); }

    void okAndCancelStayCentred_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("designWidth");
        QTest::addColumn<QRect>("designOk");
        QTest::addColumn<QRect>("designCancel");
        // Button geometry at the design width: 480 for the search dialog, 310 for the
        // security-image dialog.
        const QRect searchOk(161, 75, 81, 21), searchCancel(251, 75, 82, 21);
        const QRect imageOk(127, 171, 82, 21), imageCancel(216, 171, 82, 21);
        QTest::newRow("search type, small font")
            << "search" << 6 << 480 << searchOk << searchCancel;
        QTest::newRow("search type, large font")
            << "search" << 16 << 480 << searchOk << searchCancel;
        QTest::newRow("security image, small font")
            << "image" << 6 << 310 << imageOk << imageCancel;
        QTest::newRow("security image, large font")
            << "image" << 16 << 310 << imageOk << imageCancel;
    }
    void okAndCancelStayCentred()
    {
        QFETCH(QString, dialog);
        QFETCH(int, pointSize);
        QFETCH(int, designWidth);
        QFETCH(QRect, designOk);
        QFETCH(QRect, designCancel);
        QFont font = m_font;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        // Only the security-image dialog is given this box; it lives on the stack and so outlives
        // that dialog.
        MessageBox messages(nullptr);
        std::unique_ptr<QDialog> d;
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        // The button pointers are taken before ownership moves into d, and they stay valid as long
        // as d keeps the dialog alive.
        if (dialog == "search") {
            auto* s = new SearchTypeDialog;
            ok = test::widgets(*s).okButton();
            cancel = test::widgets(*s).cancelButton();
            d.reset(s);
        } else {
            auto* s = new SecurityImageDialog(&messages, "http://127.0.0.1:9");
            ok = test::widgets(*s).okButton();
            cancel = test::widgets(*s).cancelButton();
            // Checked for both font sizes, so the answer field keeps its design geometry even when
            // the dialog widens.
            QCOMPARE(test::widgets(*s).answerEdit()->geometry(), QRect(13, 148, 280, 15));
            d.reset(s);
        }
        // Example: if a 16-point search dialog is 500 wide, grown is 20 and both buttons move
        // right by 10, so Ok is expected at (171, 75, 81, 21).
        const int grown = d->width() - designWidth;
        QVERIFY(grown >= 0);
        // The 6-point rows must not widen the dialog at all, and the 16-point rows must widen it.
        if (pointSize >= 16)
            QVERIFY2(grown > 0, "a large font widens the dialog");
        else
            QCOMPARE(grown, 0);
        // Integer division: an odd growth such as 21 shifts both buttons by 10, and both use the
        // same shift.
        QCOMPARE(ok->geometry(), designOk.translated(grown / 2, 0));
        QCOMPARE(cancel->geometry(), designCancel.translated(grown / 2, 0));
    }
};

ZANTHE_TEST(TestDialogWidening)
#include "tst_dialogwidening.moc"
