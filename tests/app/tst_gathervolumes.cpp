// Gather Volumes in the window: Ctrl+Shift+V asks first what it will ask of
// the volume service, and only a Yes asks it.
#include "ModalScript.h"
#include "TestSupport.h"
#include "VolumeServer.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "table/KeywordTableModel.h"
#include "util/Secrets.h"
#include "web/ProgramFolder.h"

#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;
using namespace zanthe::test;

class TestGatherVolumes final : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Clears what askedFirst sets process-wide, so the next data row starts without the
        // services file or stored secrets.
        MainWindow::setNamedServicesFile({});
        Secrets::forgetAll();
    }

    void askedFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes asks") << true;
        QTest::newRow("No asks nothing") << false;
    }
    void askedFirst()
    {
        QFETCH(bool, yes);
        QTemporaryDir dir;
        VolumeServer server({{"golf clubs", 100}, {"say \"hi\"", 200}, {"tennis", 300}});
        const QString ini = dir.filePath("services.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(server.section(2));
        file.close();
        MainWindow::setNamedServicesFile(ini);
        qputenv(VolumeServer::KeyVariable, VolumeServer::Key);
        // The guard unsets the key on every way out of the test, including the early return for No
        // and a failing check.
        const auto unset = qScopeGuard([] { qunsetenv(VolumeServer::KeyVariable); });

        MainWindow w;
        KeywordTableModel& model = *parts(w).model();
        QCOMPARE(model.columns().headers().mid(6), (QByteArrayList{"CPC", "Competition"}));
        // The "counted" row already has searches 5, so the question counts only the other three
        // keywords. That 5 is left as it was after Yes.
        for (const QByteArray keyword : {"golf clubs", "say \"hi\"", "counted", "tennis"}) {
            std::vector<QByteArray> texts(size_t(model.columns().textCount()));
            texts[KeywordTableModel::KeywordText] = keyword;
            if (keyword == "counted")
                texts[KeywordTableModel::SearchesText] = "5";
            model.appendRow(QByteArray::number(model.count() + 1), texts);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        parts(w).table()->setFocus();

        ModalScript script;
        // The single question is answered by button, Yes or No depending on the data row.
        script.questionAnswer = yes ? QMessageBox::Yes : QMessageBox::No;
        QTest::keySequence(&w, QKeySequence("Ctrl+Shift+V"));
        QTRY_COMPARE_WITH_TIMEOUT(script.messages.size(), 1, 5000);
        QCOMPARE(script.messages[0],
                 QString("Ask Stand-in for the volume of 3 keywords in 2 requests?"));
        QVERIFY(finishRun(w));
        if (!yes) {
            // Allows time for a request to arrive, if one had been sent, before checking that none
            // did.
            QTest::qWait(50);
            QVERIFY(server.http.requests().isEmpty());
            QCOMPARE(model.text(0, KeywordTableModel::SearchesText), QByteArray());
            return;
        }
        QCOMPARE(server.http.requests().size(), 2);
        QCOMPARE(server.refused.load(), 0);
        // In table order: the server's volumes for the three asked keywords, with the kept 5 in
        // third place.
        const QByteArrayList searches{"100", "200", "5", "300"};
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(model.text(row, KeywordTableModel::SearchesText), searches[row]);
        QCOMPARE(model.text(0, 6), QByteArray("LOW")); // Competition
        QCOMPARE(status(w), QByteArray("Process completed sucessfull!"));
        // The key reached the service, but nothing the window shows holds it.
        QVERIFY(!status(w).contains(VolumeServer::Key));
    }
};

ZANTHE_TEST(TestGatherVolumes)
#include "tst_gathervolumes.moc"
