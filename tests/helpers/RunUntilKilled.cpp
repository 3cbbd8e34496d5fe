// Test helper: the program's window as the program starts it (same
// application name, so the same recovery folder), with the keyword list given
// as the argument imported and a Gather Data run started. The test kills it.
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace zanthe;
    ZantheApplication app(argc, argv);
    app.setApplicationName("keyword-zanthe");
    if (argc < 2) {
        std::fputs("usage: zanthe-run-until-killed LIST-FILE\n", stderr);
        return 2;
    }
    // Search Type is answered OK; any other dialog would be a fault here.
    setModalHook([](QDialog* d) {
        if (auto* s = qobject_cast<SearchTypeDialog*>(d))
            s->m_okButton->click();
        else
            d->reject();
    });
    MainWindow w;
    w.show();
    w.startRecovery(MainWindow::defaultRecoveryFolder());
    if (!w.recoveryStore())
        return 3;
    w.importKeywordList(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, &w, [&w] { w.m_gatherDataButton->click(); });
    return app.exec();
}
