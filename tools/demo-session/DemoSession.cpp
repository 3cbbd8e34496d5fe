/*
 * Drives a real MainWindow through its widgets for end-to-end tests and demos. ServiceProcess
 * starts the demo service as a child and reads its address from stdout. pointProgramAt puts that
 * address into the environment before the window is created. DemoSession installs a modal hook, so
 * every dialog the window opens is answered by answer() using the session's stored seed and search
 * choice. Each step clicks a button and, where a run follows, spins the event loop until the run
 * ends. m_error keeps the first failure, and run() chains the steps with && so it stops at the
 * first false.
 */
#include "DemoSession.h"

#include "app/KeywordTableActions.h"
#include "app/MainWindow.h"
#include "dialogs/FileChooser.h"
#include "dialogs/ImageView.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "dialogs/SecurityImageDialog.h"
#include "table/CsvExport.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QThread>

namespace zanthe::demo {

namespace {

// The window's widgets by their documented objectNames (docs/ARCHITECTURE.md).
template <typename Part> Part* part(MainWindow& window, const char* name)
{
    // findChild searches all descendants by objectName. qFatal aborts the process, so a renamed
    // widget stops the test instead of yielding a null pointer.
    auto* found = window.findChild<Part*>(QLatin1String(name));
    if (!found)
        qFatal("the main window has no %s", name);
    return found;
}

QPushButton* button(MainWindow& window, const char* name)
{
    return part<QPushButton>(window, name);
}

// A dialog's widgets, the same way.
template <typename Part> Part* part(QDialog* dialog, const char* name)
{
    auto* found = dialog->findChild<Part*>(QLatin1String(name));
    if (!found)
        qFatal("the dialog %s has no %s", qPrintable(dialog->objectName()), name);
    return found;
}

} // namespace

namespace {

// Ten-second limit shared by process start, the wait for the address line and the image transfer.
constexpr int WaitMs = 10000;

const char* const ServiceVariables[] = {"ZANTHE_SUGGEST_URL", "ZANTHE_GOOGLE_URL",
                                        "ZANTHE_YAHOO_URL", "ZANTHE_MSN_URL"};
const char* const ServicePaths[] = {"/suggest", "/google", "/yahoo", "/msn"};

// The answer the service sends along with the challenge image, or an empty
// text (with the reason in `why`).
QByteArray revealedAnswer(const QUrl& imageUrl, QString& why)
{
    if (!imageUrl.isValid() || imageUrl.isEmpty()) {
        why = QStringLiteral("the security image has no address");
        return {};
    }
    // No proxy is used, so a system proxy setting cannot divert the loopback request.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(imageUrl);
    request.setTransferTimeout(WaitMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // Waits only if the reply has not already finished; otherwise the finished signal might never
    // come and exec() would not return.
    if (!reply->isFinished())
        wait.exec();
    // The header is read even after an error; `why` reports the error first and only then a
    // missing header.
    const QByteArray answer = reply->rawHeader("X-Demo-Answer");
    if (reply->error() != QNetworkReply::NoError)
        why = QStringLiteral("the security image could not be fetched: ") + reply->errorString();
    else if (answer.isEmpty())
        why = QStringLiteral("the service revealed no answer (start it with --reveal-answers)");
    delete reply;
    return answer;
}

// A left click on one section of a header, as the mouse sends it.
bool clickHeaderSection(QHeaderView* header, int section)
{
    // Header positions are in viewport coordinates. The method gives up when the section is hidden
    // (-1), has no width, or its middle lies past the viewport. For example, left 600 and width
    // 100 in a 620-pixel viewport put the middle at 650, which is off screen.
    QWidget* viewport = header->viewport();
    const int left = header->sectionViewportPosition(section);
    const int width = header->sectionSize(section);
    if (left < 0 || width <= 0 || left + width / 2 >= viewport->width())
        return false;
    const QPointF local(left + width / 2, viewport->height() / 2);
    const QPointF global = viewport->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the press is handled before the release follows. The
    // release carries NoButton, as a real release does.
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    return true;
}

} // namespace

// --- ServiceProcess --------------------------------------------------------

ServiceProcess::~ServiceProcess()
{
    // Keeps a child service from outliving this object.
    stop();
}

bool ServiceProcess::start(const QString& program, const QStringList& extraArguments)
{
    // A second start first ends the earlier child and clears the old address.
    stop();
    m_error.clear();
    m_process.start(program,
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);
    if (!m_process.waitForStarted(WaitMs)) {
        m_error = program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    // The pattern includes the newline, so a partly read line such as "...:50" of port 5001 is
    // never taken as the address.
    static const QRegularExpression address(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)\\n"));
    QByteArray out;
    const QDeadlineTimer deadline(WaitMs);
    // Each pass checks all output so far, then waits for more with the time left. The loop leaves
    // when the child has exited or no data came in time.
    while (!deadline.hasExpired()) {
        const auto match = address.match(QString::fromLatin1(out));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1).toLatin1();
            return true;
        }
        if (m_process.state() != QProcess::Running ||
            !m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        out += m_process.readAllStandardOutput();
    }
    // The error carries both stdout and stderr, for example the service's "cannot listen" message.
    m_error = QStringLiteral("The demo service named no address. ") +
              QString::fromLocal8Bit(out + m_process.readAllStandardError());
    stop();
    return false;
}

void ServiceProcess::stop()
{
    m_baseUrl.clear();
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the child to quit, and kills it if it has not finished within 3 seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void pointProgramAt(const QByteArray& serviceBase)
{
    // 4 is the length of both ServiceVariables and ServicePaths.
    for (int i = 0; i < 4; ++i)
        qputenv(ServiceVariables[i], serviceBase + ServicePaths[i]);
}

void forgetServiceVariables()
{
    for (const char* variable : ServiceVariables)
        qunsetenv(variable);
}

// --- DemoSession -----------------------------------------------------------

DemoSession::DemoSession(MainWindow& window)
    : m_window(window)
{
    // Every dialog the window opens through the modal seam comes to answer().
    setModalHook([this](QDialog* dialog) { answer(dialog); });
}

DemoSession::~DemoSession()
{
    // Both hooks are cleared so that later dialogs never reach a destroyed session.
    setModalHook({});
    setFileChooserHook({});
}

bool DemoSession::fail(const QString& why)
{
    // Only the first failure is kept, so a follow-on error such as "stayed open" does not hide its
    // cause. Returning false lets steps write `return fail(...)`.
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

void DemoSession::answer(QDialog* dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        // OK is preferred, then the default button. If a box has neither, it stays open and the
        // visibility check below rejects it.
        m_messages << box->text();
        // OK, or the default answer of a question (Yes: only the missing rows).
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (!ok)
            ok = box->defaultButton();
        if (ok)
            ok->click();
    } else if (auto* keyword = qobject_cast<MainKeywordDialog*>(dialog)) {
        // m_seed was set by setMainKeyword just before the click that opened this dialog.
        part<QLineEdit>(keyword, "edtMainKeyword")->setText(QString::fromUtf8(m_seed));
        part<QPushButton>(keyword, "btnOk")->click();
    } else if (auto* search = qobject_cast<SearchTypeDialog*>(dialog)) {
        // Exactly one of the two boxes ends up checked: box 2 for a broad search, box 1 otherwise.
        part<QCheckBox>(search, "bsSkinCheckRadioBox1")->setChecked(!m_broadSearch);
        part<QCheckBox>(search, "bsSkinCheckRadioBox2")->setChecked(m_broadSearch);
        part<QPushButton>(search, "btnOk")->click();
    } else if (qobject_cast<SecurityImageDialog*>(dialog)) {
        answerChallenge(dialog);
    } else {
        fail(QStringLiteral("Unexpected dialog ") + dialog->objectName());
    }
    // Whatever went wrong, the session must not wait on an open dialog.
    if (dialog->isVisible()) {
        fail(QStringLiteral("The dialog %1 stayed open").arg(dialog->windowTitle()));
        dialog->reject();
    }
}

void DemoSession::answerChallenge(QDialog* dialog)
{
    auto* captcha = static_cast<SecurityImageDialog*>(dialog);
    // The address the dialog's image view shows, fetched once more for the
    // header that carries the answer.
    QString why;
    // The image address is fetched again only to read the answer header.
    const QByteArray password = revealedAnswer(part<ImageView>(captcha, "EmbeddedWB1")->url(), why);
    if (password.isEmpty()) {
        fail(QStringLiteral("Security image: ") + why);
        // Cancelling closes the dialog, so the run is not left waiting on it; the failure is
        // already recorded.
        part<QPushButton>(captcha, "btnCancel")->click();
        return;
    }
    part<QLineEdit>(captcha, "edtPassword")->setText(QString::fromLatin1(password));
    // Counts answers sent, whether or not the program accepts them.
    ++m_challengesAnswered;
    part<QPushButton>(captcha, "btnOk")->click();
}

bool DemoSession::setMainKeyword(const QByteArray& seed)
{
    m_seed = seed;
    button(m_window, "btnMainKeyword")->click();
    // Even when the keyword was taken, an earlier failure such as an unexpected dialog still makes
    // this step false.
    if (m_window.mainKeyword() != seed)
        return fail(QStringLiteral("The main keyword was not taken"));
    return m_error.isEmpty();
}

bool DemoSession::waitForRunEnd()
{
    // Runs go on in the event loop; this one waits for the end and for the
    // run buttons to come back.
    QElapsedTimer clock;
    clock.start();
    // Gives up after 300000 ms (five minutes). Each pass handles events for up to 20 ms, then
    // sleeps 2 ms.
    while (clock.elapsed() < 300000) {
        if (m_window.currentRun() == MainWindow::Run::None &&
            button(m_window, "btnGatherData")->isEnabled() &&
            button(m_window, "btnGatherKeyword")->isEnabled())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return false;
}

bool DemoSession::gatherKeywords()
{
    // The row count before the click; a run that adds no rows counts as a failure and reports the
    // status text.
    const int before = m_window.model().count();
    button(m_window, "btnGatherKeyword")->click();
    if (!waitForRunEnd())
        return fail(QStringLiteral("Gather Keywords did not end"));
    if (!m_error.isEmpty())
        return false;
    if (m_window.model().count() == before)
        return fail(QStringLiteral("Gather Keywords added no rows: ") +
                    part<QLabel>(m_window, "MainStatusPanel")->text());
    return true;
}

bool DemoSession::gatherData(bool broadSearch, int stopAtPage)
{
    m_broadSearch = broadSearch;
    m_pagesArrived = 0;
    // Each request announces itself once, as it goes out; the click then
    // comes in with the events the run lets through, like a user's click
    // during the transfer. A run already over is not restarted.
    const QMetaObject::Connection counting =
        connect(&m_window, &MainWindow::requestStarted, this, [this, stopAtPage] {
            if (++m_pagesArrived != stopAtPage)
                return;
            // Queued, so the click runs from the event loop and never inside the signal's
            // emission. The Run::Counts check keeps a finished run from being restarted by the
            // same button.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_window.currentRun() == MainWindow::Run::Counts)
                        button(m_window, "btnGatherData")->click();
                },
                Qt::QueuedConnection);
        });
    button(m_window, "btnGatherData")->click();
    const bool ended = waitForRunEnd();
    // Disconnected so that later runs are not counted, and stopAtPage is not acted on again.
    disconnect(counting);
    if (!ended)
        return fail(QStringLiteral("Gather Data did not end"));

    if (!m_error.isEmpty())
        return false;
    // Checks both the run state and the button's caption.
    if (m_window.currentRun() != MainWindow::Run::None ||
        button(m_window, "btnGatherData")->text() != QLatin1String("Gather Data"))
        return fail(QStringLiteral("Gather Data did not come back to rest"));
    // The run ended before reaching the page it was meant to be stopped at.
    if (stopAtPage > 0 && m_pagesArrived < stopAtPage)
        return fail(QStringLiteral("The run ended after %1 pages, before the stop at page %2")
                        .arg(m_pagesArrived)
                        .arg(stopAtPage));
    // A run meant to finish must not have been stopped.
    if (stopAtPage == 0 && m_window.stopRequested())
        return fail(QStringLiteral("Gather Data was cut short: ") +
                    part<QLabel>(m_window, "MainStatusPanel")->text());
    return true;
}

bool DemoSession::sortByGoogleDescending()
{
    // The first click on a header keeps the direction last used; a second
    // click on the same header turns it round.
    for (int click = 0; click < 2; ++click) {
        if (!clickHeaderSection(part<QTableView>(m_window, "lvwItems")->horizontalHeader(),
                                KeywordTableModel::Google))
            return fail(QStringLiteral("The Google header is not on screen"));
        const auto* actions = part<KeywordTableActions>(m_window, "tableActions");
        if (actions->sortColumn() == KeywordTableModel::Google && !actions->sortAscending())
            return true;
    }
    return fail(QStringLiteral("Two clicks on Google did not sort it descending"));
}

bool DemoSession::saveResults(const QString& path)
{
    bool asked = false;
    // Only a Save request gets `path`; any other request gets an empty name. `asked` is captured
    // by reference, so the hook is cleared right after the click, before this frame ends.
    setFileChooserHook([&asked, path](const FileRequest& request) {
        asked = request.mode == FileRequest::Mode::Save;
        return asked ? path : QString();
    });
    button(m_window, "btnSaveResults")->click();
    setFileChooserHook({});
    if (!m_error.isEmpty())
        return false;
    if (!asked)
        return fail(QStringLiteral("Save Results asked for no file name"));
    // Checks the name with ".csv" added when `path` lacks it, since the program saves under that
    // name.
    if (!QFileInfo::exists(withCsvExtension(path)))
        return fail(QStringLiteral("Save Results wrote no file ") + withCsvExtension(path));
    return true;
}

bool DemoSession::run(const QByteArray& seed, bool broadSearch, const QString& savePath)
{
    // gatherData runs without a stop page here.
    return setMainKeyword(seed) && gatherKeywords() && gatherData(broadSearch) &&
           sortByGoogleDescending() && saveResults(savePath);
}

} // namespace zanthe::demo
