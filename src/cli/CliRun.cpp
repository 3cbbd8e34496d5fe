/*
 * Drives one command-line run from start to exit status. start() reads the services file, checks
 * the --out target and loads the input, plus the earlier results with --resume. It then creates
 * one CountRun, VolumeRun or SuggestionRun on the shared table and HTTP session. The run's signals
 * feed CliProgress, and its finished signal leads to runEnded(), which stops the checkpoint timer,
 * picks the status, writes the table to --out or stdout and calls endWith(). A failing step
 * reports, calls endWith() and returns false, and endWith() emits ended() only the first time.
 */
#include "CliRun.h"

#include "research/CountRun.h"
#include "research/SuggestionRun.h"
#include "research/VolumeRun.h"
#include "table/ByteText.h"
#include "table/CsvExport.h"
#include "table/KeywordFile.h"
#include "util/FileBytes.h"
#include "util/IniFile.h"
#include "util/Secrets.h"
#include "web/HttpSession.h"
#include "web/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <cstdio>

namespace zanthe {

namespace {

// The first problems of services.ini only: a file of thousands of misspelt
// keys must not flood stderr (the window shows as many).
constexpr int ShownProblems = 10;

// Flushed after each write so progress and messages appear as soon as they are written.
void writeStderr(const QByteArray& given)
{
    // Every line the command line writes passes here: none holds a secret.
    const QByteArray bytes = Secrets::masked(given);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Every error and notice starts with the program's name.
QString prefixed(const QString& text)
{
    return QLatin1String(CliProgramName) + QStringLiteral(": ") + text;
}

} // namespace

// The progress unit follows the command: suggest counts requests, the other commands count rows.
CliRun::CliRun(CliOptions options, CliProgress::Mode progressMode, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_progress(progressMode,
                 m_options.command == CliOptions::Command::Suggest ? QStringLiteral("requests")
                                                                   : QStringLiteral("rows"),
                 writeStderr)
    , m_session(std::make_shared<HttpSession>())
{}

CliRun::~CliRun() = default;

void CliRun::start()
{
    if (m_interrupted) { // before anything was asked: nothing to write
        endWith(Interrupted);
        return;
    }
    // A failing step has already reported and called endWith(), so start() only returns.
    if (!readServices() || !checkOut())
        return;
    if (m_options.command == CliOptions::Command::Counts) {
        if (prepareCounts())
            startCounts();
    } else if (m_options.command == CliOptions::Command::Volumes) {
        // The volume service is checked before the input is read, so a missing one fails before
        // any file work.
        if (!m_services.services.volume.exists()) {
            error(QStringLiteral("volumes: the services file names no volume service (a "
                                 "[Volume NAME] section with its URL and paths; see "
                                 "docs/services.md)"));
            endWith(InputError);
        } else if (prepareCounts()) {
            startVolumes();
        }
    } else if (prepareSuggestions()) {
        startSuggestions();
    }
}

// Does nothing once ended. Otherwise it marks the run interrupted and asks whichever run exists to
// stop; that run's finished signal then leads through runEnded() to the write and the exit status.
// With no run yet, start() sees the flag and ends with Interrupted.
void CliRun::interrupt()
{
    if (m_ended)
        return;
    m_interrupted = true;
    if (m_countRun)
        m_countRun->stop();
    else if (m_volumeRun)
        m_volumeRun->stop();
    else if (m_suggestionRun)
        m_suggestionRun->stop();
}

bool CliRun::readServices()
{
    // As the window: the named file, the user's own, the one beside the program.
    const QString path = chosenServicesFile(m_options.services);
    if (!m_options.services.isEmpty()) {
        // Named on the command line: a file that cannot be read is an error,
        // not the built-in values.
        const FileBytes file = readFileBytes(path, MaxIniFileBytes);
        if (!file.ok) {
            error(QStringLiteral("cannot read the services file %1: %2").arg(path, file.error));
            endWith(InputError);
            return false;
        }
    }
    m_services = readServicesFile(path);
    // Problems show even when quiet; e.g. 14 problems show the first 10 and then "and 4 more".
    for (qsizetype i = 0; i < m_services.problems.size() && i < ShownProblems; ++i)
        m_progress.message(prefixed(m_services.problems.at(i)), true);
    if (m_services.problems.size() > ShownProblems)
        m_progress.message(
            prefixed(QStringLiteral("and %1 more").arg(m_services.problems.size() - ShownProblems)),
            true);

    // A section whose ${NAME} is unset was refused; asking without it would
    // leave a column empty or ask a source without its key.
    if (!m_services.missingVariables.isEmpty()) {
        // Each missing name is wrapped, e.g. A and B read "${A}, ${B}".
        error(QStringLiteral("not started: the environment does not set %1 (see above)")
                  .arg(QString::fromUtf8("${" + m_services.missingVariables.join("}, ${") + "}")));
        endWith(InputError);
        return false;
    }

    // A count column per engine, in the file's order, then the volume
    // service's.
    m_table.setColumns(columnsFor(m_services.services));
    const RequestSettings& requests = m_services.services.requests;
    m_session->setProxy(requests.proxy);
    m_session->setUserAgent(requests.userAgent);
    // The file gives seconds and the session takes milliseconds.
    m_session->setTimeLimitMs(qint64(requests.timeLimitS) * 1000);
    return true;
}

bool CliRun::checkOut()
{
    // Without --out the results go to stdout, which needs no check.
    if (m_options.out.isEmpty())
        return true;
    // Found out now rather than after a run of days, and before --resume
    // reads it: a device or pipe is neither read nor replaced.
    const QFileInfo out(m_options.out);
    // saveTargetProblem() is asked first; only when it finds nothing is the folder checked for
    // existence and write access.
    QString problem = saveTargetProblem(m_options.out);
    if (problem.isEmpty() &&
        (!QFileInfo(out.absolutePath()).isDir() || !QFileInfo(out.absolutePath()).isWritable()))
        problem = QStringLiteral("its folder is missing or not writable");
    if (problem.isEmpty())
        return true;
    error(QStringLiteral("cannot write %1: %2").arg(m_options.out, problem));
    endWith(InputError);
    return false;
}

std::optional<RowStore> CliRun::readRows(const QString& path, bool resultsOnly)
{
    // Each failure reports and returns nullopt, leaving endWith() to the caller.
    if (!keywordFileExists(path)) {
        error(QFileInfo(path).isDir() ? QStringLiteral("%1 is a folder, not a file").arg(path)
                                      : QStringLiteral("%1: no such file").arg(path));
        return std::nullopt;
    }
    const KeywordFileRead read = readKeywordFile(path);
    if (!read.ok) {
        error(QStringLiteral("cannot read %1: %2").arg(path, read.error));
        return std::nullopt;
    }
    if (resultsOnly && !read.isResults) {
        error(QStringLiteral("%1 is not a results file (its first line is not the results "
                             "header); name another --out or drop --resume")
                  .arg(path));
        return std::nullopt;
    }
    // A list is numbered from 1; results keep the numbers they were saved
    // with, and their engines' columns.
    if (!read.isResults)
        return keywordRowsFromLines(read.lines, 1, m_table.columns().textCount());
    // The table's columns are merged with the file's before its rows are fitted to them.
    m_table.setColumns(m_table.columns().merged(read.columns));
    return m_table.fitted(read.results, read.columns);
}

bool CliRun::prepareCounts()
{
    std::optional<RowStore> rows = readRows(m_options.input, false);
    if (!rows) {
        endWith(InputError);
        return false;
    }
    // With --resume but no --out file yet, the whole list is run.
    if (m_options.resume && keywordFileExists(m_options.out)) {
        std::optional<RowStore> done = readRows(m_options.out, true);
        if (!done) {
            endWith(InputError);
            return false;
        }
        // The results must be those of this list, row for row: resuming
        // another list's results would mix two pieces of work.
        bool same = done->size() == rows->size();
        // Only the keyword column is compared, row for row, after the row counts match.
        for (int i = 0; same && i < rows->size(); ++i)
            same = done->text(i, KeywordTableModel::KeywordText) ==
                   rows->text(i, KeywordTableModel::KeywordText);
        if (!same) {
            error(QStringLiteral("%1 holds other keywords than %2 (row for row); name another "
                                 "--out or drop --resume")
                      .arg(m_options.out, m_options.input));
            endWith(InputError);
            return false;
        }
        // The earlier results replace the list, and m_onlyMissing goes into CountRun's settings in
        // startCounts().
        rows = std::move(done);
        m_onlyMissing = true;
    }
    m_table.replaceRows(std::move(*rows));
    return true;
}

bool CliRun::prepareSuggestions()
{
    if (m_services.services.suggest.format == SuggestFormat::Table) {
        error(QStringLiteral(
            "suggest: the only suggestion source is the result-table service, which asks for a "
            "security image only the window can show; name an autocomplete source in "
            "services.ini ([Suggest] Format=opensearch and its URL)"));
        endWith(InputError);
        return false;
    }
    return true;
}

void CliRun::startCounts()
{
    CountRun::Settings settings = CountRun::settingsFrom(m_services.services, m_options.broad);
    settings.onlyMissing = m_onlyMissing;
    // The run is a child of this object and works on m_table and the shared session. showQueue()
    // comes before start() so the checkpoint timer runs from the first request.
    m_countRun = new CountRun(m_table, m_session, std::move(settings), this);
    showQueue(m_countRun->queue());
    connect(m_countRun, &CountRun::rowsProgressed, this,
            [this](int done, int planned) { m_progress.update(done, planned); });
    connect(m_countRun, &CountRun::waiting, this,
            [this](const QString& text) { m_progress.message(prefixed(text)); });
    connect(m_countRun, &CountRun::finished, this, [this] {
        const CountRun::Outcome outcome = m_countRun->outcome();
        // The no-count notice is shown only when the run finished normally.
        if (outcome.end == RequestQueue::End::Done && !outcome.noCountNotice.isEmpty())
            m_progress.message(prefixed(outcome.noCountNotice), true);
        runEnded(outcome.end, m_countRun->queue().failure());
    });
    m_countRun->start();
}

void CliRun::startVolumes()
{
    VolumeRun::Settings settings = VolumeRun::settingsFrom(m_services.services);
    // Such services charge per request: what is asked is said first, also
    // when quiet, as the window asks first.
    const VolumeRun::Plan plan = VolumeRun::plan(m_table, settings);
    m_progress.message(prefixed(VolumeRun::questionText(
                           QLatin1String(VolumeRun::QuestionText), settings.service.name, plan,
                           QLocale(QLocale::English, QLocale::UnitedStates))),
                       true);
    m_volumeRun = new VolumeRun(m_table, m_session, std::move(settings), this);
    showQueue(m_volumeRun->queue());
    connect(m_volumeRun, &VolumeRun::rowsProgressed, this,
            [this](int done, int planned) { m_progress.update(done, planned); });
    connect(m_volumeRun, &VolumeRun::waiting, this,
            [this](const QString& text) { m_progress.message(prefixed(text)); });
    connect(m_volumeRun, &VolumeRun::finished, this, [this] {
        const VolumeRun::Outcome outcome = m_volumeRun->outcome();
        if (!outcome.notice.isEmpty())
            m_progress.message(prefixed(outcome.notice), true);
        runEnded(outcome.end, m_volumeRun->queue().failure());
    });
    m_volumeRun->start();
}

void CliRun::startSuggestions()
{
    m_suggestionRun = new SuggestionRun(
        m_table, m_session,
        SuggestionRun::settingsFrom(m_services.services, m_services.endpoints, m_options.seed),
        this);
    showQueue(m_suggestionRun->queue());
    // Suggestions take their progress from the queue itself rather than from the run.
    connect(&m_suggestionRun->queue(), &RequestQueue::progressed, this,
            [this](int done, int planned) { m_progress.update(done, planned); });
    connect(m_suggestionRun, &SuggestionRun::waiting, this,
            [this](const QString& text) { m_progress.message(prefixed(text)); });
    // No one here can read a security image.
    connect(
        m_suggestionRun, &SuggestionRun::challengeAsked, this,
        [this] {
            // m_challenged makes runEnded() end with InputError without writing, however the run
            // ends.
            m_challenged = true;
            // The connection is queued, so giveUp() runs after the challengeAsked emit has
            // returned rather than inside it.
            m_suggestionRun->giveUp();
        },
        Qt::QueuedConnection);
    // Skipped answers and dropped sources, named as the window's status bar
    // names them; errors, so shown also when quiet.
    connect(m_suggestionRun, &SuggestionRun::statusChanged, this, [this](const QByteArray& text) {
        m_progress.message(prefixed(toDisplay(text)), true);
    });
    connect(m_suggestionRun, &SuggestionRun::finished, this, [this] {
        const SuggestionRun::Outcome& outcome = m_suggestionRun->outcome();
        // A finished run's status is shown only when it differs from the usual completion text.
        if (outcome.end == RequestQueue::End::Done && outcome.status != runText(RunCompletedText))
            m_progress.message(prefixed(toDisplay(outcome.status)), true);
        // Only a run that finished normally can end with NothingRead.
        m_nothingRead = outcome.end == RequestQueue::End::Done && outcome.nothingRead;
        runEnded(outcome.end, m_suggestionRun->queue().failure());
    });
    m_suggestionRun->start();
}

void CliRun::showQueue(RequestQueue& queue)
{
    // test.html is the window's aid for a user who looks for a page's
    // markers; shards run side by side would only race for it.
    queue.setKeepsScratchCopy(false);
    // Checkpoints need a file; stdout is written once, at the end.
    if (m_options.out.isEmpty())
        return;
    m_checkpoint = new QTimer(this);
    m_checkpoint->setInterval(CheckpointMs);
    connect(m_checkpoint, &QTimer::timeout, this, [this] {
        QString why;
        // A failed checkpoint is reported but does not stop the run; the next tick tries again.
        if (!writeOut(why))
            m_progress.message(prefixed(why), true);
    });
    m_checkpoint->start();
}

void CliRun::runEnded(RequestQueue::End end, const RequestQueue::Failure& failure)
{
    if (m_checkpoint)
        m_checkpoint->stop();
    // Ends the progress line before any error or saved line is written.
    m_progress.finish();
    int status = Done;
    // The status is chosen in this order: tries spent, then stopped or interrupted, then nothing
    // read. The failing request's URL is masked before it is shown.
    if (end == RequestQueue::End::Failed) {
        status = TriesSpent;
        error(QStringLiteral("stopped: %1, asking %2")
                  .arg(failure.where(), toDisplay(Secrets::masked(failure.request.url))));
    } else if (end == RequestQueue::End::Stopped || m_interrupted) {
        status = Interrupted;
    } else if (m_nothingRead) {
        status = NothingRead;
        error(QStringLiteral("suggest: none of the answers could be read"));
    }
    if (m_challenged) {
        // As when the table service is the only source: nothing to write.
        error(QStringLiteral("suggest: the service asked for a security image, which only the "
                             "window can show"));
        endWith(InputError);
        return;
    }
    QString why;
    // Results are written whatever the status, so an unfinished run still leaves what it did. A
    // failed write replaces the status with InputError.
    if (!writeOut(why)) {
        error(why);
        endWith(InputError);
        return;
    }
    if (m_options.out.isEmpty() || m_options.quiet) {
        endWith(status);
        return;
    }
    QString saved = savedText(m_table.count(), m_options.out);
    // Only counts and volumes can resume, so only they are told how after an unfinished run.
    if ((m_countRun || m_volumeRun) && status != Done)
        saved += QStringLiteral("; %1 again with --resume asks only the missing %2")
                     .arg(QLatin1String(CliProgramName),
                          m_volumeRun ? QStringLiteral("volumes") : QStringLiteral("counts"));
    m_progress.message(prefixed(saved), true);
    endWith(status);
}

bool CliRun::writeOut(QString& error)
{
    // With --out, saveCsvFile() writes the file; otherwise the table goes to stdout through a
    // QFile opened on that stream.
    if (!m_options.out.isEmpty()) {
        const CsvWriteResult saved = saveCsvFile(m_options.out, m_table, m_options.format);
        if (!saved.ok)
            error = QStringLiteral("cannot write %1: %2").arg(m_options.out, saved.error);
        return saved.ok;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write to stdout: %1").arg(out.errorString());
        return false;
    }
    const CsvWriteResult written = zanthe::writeResults(&out, m_table, m_options.format);
    // A flush failure is reported even when the write itself succeeded; otherwise the write's own
    // error is reported.
    if (written.ok && !out.flush()) {
        error = QStringLiteral("cannot write to stdout: %1").arg(out.errorString());
        return false;
    }
    if (!written.ok)
        error = QStringLiteral("cannot write to stdout: %1").arg(written.error);
    return written.ok;
}

void CliRun::endWith(int status)
{
    // The guard makes ended() come once, however many paths reach here.
    if (m_ended)
        return;
    m_ended = true;
    emit ended(status);
}

void CliRun::error(const QString& text)
{
    // Errors are shown even with --quiet.
    m_progress.message(prefixed(text), true);
}

} // namespace zanthe
