// Keyword lists in, results out.
#include "app/KeywordFiles.h"

#include "app/LongWorkDisplay.h"
#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"
#include "table/CsvExport.h"
#include "table/KeywordFile.h"
#include "table/KeywordTableModel.h"
#include "table/ShownRows.h"

#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <new>
#include <optional>

namespace zanthe {

// A save on its own thread: what it writes (a copy of the rows, their texts
// shared), where, and what came of it.
struct KeywordFiles::Saving {
    ColumnSet columns;
    RowStore rows;
    std::optional<std::vector<int>> only;
    QString path;
    ResultsForm form = ResultsForm::Csv;
    KeywordTableModel::Versions since;
    CsvWriteResult result;
};

KeywordFiles::KeywordFiles(MainWindow* window, KeywordTableModel* model, const ShownRows* shown,
                           MessageBox* messages, LongWorkDisplay* longWork, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_model(model)
    , m_shown(shown)
    , m_messages(messages)
    , m_longWork(longWork)
{
    setObjectName("keywordFiles");
    connect(&m_saveJob, &TableJob::finished, this, &KeywordFiles::saveEnded);
}

// A save going is seen to its end: closing never loses it. The window is
// going, so nothing is said of it.
KeywordFiles::~KeywordFiles()
{
    disconnect(&m_saveJob, nullptr, this, nullptr);
    m_saveJob.waitForFinished();
}

QString KeywordFiles::droppedTextFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return {};
    if (!QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain")))
        return {};
    return path;
}

void KeywordFiles::dragEntered(QDragEnterEvent* event)
{
    // A run holds the rows where its loop expects them.
    // Always a copy: a move would let the file manager take the list away.
    if (m_window->currentRun() == MainWindow::Run::None &&
        !droppedTextFile(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void KeywordFiles::dropped(QDropEvent* event)
{
    const QString path = droppedTextFile(event->mimeData());
    if (m_window->currentRun() != MainWindow::Run::None || path.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Imported once the drop has returned: the import may ask questions,
    // and the program the file came from should not wait for the answers.
    QTimer::singleShot(0, m_window, [this, path] {
        if (m_window->currentRun() == MainWindow::Run::None)
            m_window->importKeywordList(path);
    });
}

void KeywordFiles::importKeywordList(const QString& path)
{
    if (!keywordFileExists(path))
        return;
    const int oldCount = m_model->count();
    // Everything is read and built aside; the table changes in one step at
    // the end, so a failure on the way (a read error, no memory) costs
    // nothing.
    try {
        const KeywordFileRead read = readKeywordFile(path);
        if (!read.ok) {
            const QString what =
                read.isResults
                    ? tr("The results file %1 could not be read: %2. Your table is unchanged.")
                    : tr("The keyword list %1 could not be read: %2");
            m_messages->showMessage(what.arg(path, read.error), MessageBox::Kind::Information,
                                    MessageBox::Buttons::Ok);
            return;
        }
        if (m_importStepHook)
            m_importStepHook(ImportStep::Read);
        bool append = true;
        if (oldCount > 0) {
            const int answer = m_messages->showMessage(
                tr("The table holds %1 keywords. Add the list after them? (No replaces them.)")
                    .arg(oldCount),
                MessageBox::Kind::Information, MessageBox::Buttons::YesNoCancel);
            if (answer == MessageBox::ResultCancel)
                return;
            append = answer == MessageBox::ResultYes;
        }
        // A list's numbers go on from the old row count, also when the old
        // rows go; results keep the numbers they were saved with.
        RowStore rows = read.isResults ? read.results
                                       : keywordRowsFromLines(read.lines, oldCount + 1,
                                                              m_model->columns().textCount());
        if (m_importStepHook)
            m_importStepHook(ImportStep::RowsBuilt);
        const int rowsRead = rows.size();
        const ColumnSet columns = read.isResults ? read.columns : m_model->columns();
        if (append)
            m_model->appendRows(std::move(rows), columns);
        else
            m_model->replaceRows(std::move(rows), columns);
        // The status told of the last save; now it tells what came back.
        if (read.isResults)
            m_window->setStatusText(
                readText(rowsRead, QFileInfo(path).fileName(), m_model->countLocale()).toUtf8());
    } catch (const std::bad_alloc&) {
        m_messages->showMessage(
            tr("The keyword list %1 is too large to import: there is not enough memory. "
               "Your table is unchanged.")
                .arg(path),
            MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    m_window->setItemCountText(totalText(m_model->count()));
}

bool KeywordFiles::exportResults(SaveWhen when)
{
    if (m_model->count() == 0) {
        m_messages->showMessage(tr("You don't have any data to save."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return false;
    }
    // A filter hides rows: the rows shown, or all of them?
    std::vector<int> shownOnly;
    bool allRows = true;
    if (m_shown->isFiltered() && m_shown->rowCount() != m_model->count()) {
        const int answer = m_messages->showMessage(
            tr("The table shows %1 of its %2 rows. Save only the rows shown? (No saves all "
               "rows.)")
                .arg(m_model->countLocale().toString(m_shown->rowCount()),
                     m_model->countLocale().toString(m_model->count())),
            MessageBox::Kind::Information, MessageBox::Buttons::YesNoCancel);
        if (answer == MessageBox::ResultCancel)
            return false;
        // No rows shown is an answer too: the file gets the header alone.
        allRows = answer != MessageBox::ResultYes;
        if (!allRows)
            shownOnly = m_shown->shownPositions();
    }
    // The forms a results file can take; the first is today's bytes.
    const QList<std::pair<QString, ResultsForm>> forms = {
        {tr("CSV (*.csv)"), ResultsForm::Csv},
        {tr("CSV for Excel (*.csv)"), ResultsForm::ExcelCsv},
        {tr("Tab-separated text (*.tsv *.txt)"), ResultsForm::TabSeparated}};
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = tr("Save file");
    QStringList filters;
    for (const auto& [filter, form] : forms) {
        filters << filter;
        if (form == m_lastExportForm)
            request.selectedFilter = filter;
    }
    request.filter = filters.join(";;");
    // The folder saved to last, else Documents; one that is gone (or never
    // made) gives way to the next, so the chooser never opens on a name with
    // a folder in front of it.
    request.directory = QDir::homePath();
    for (const QString& folder :
         {m_lastExportFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            request.directory = folder;
            break;
        }
    request.fileName =
        suggestedResultsName(m_window->mainKeyword(), QDate::currentDate(), m_lastExportForm);
    request.nameForFilter = [&forms](const QString& name, const QString& filter) {
        for (const auto& [entry, form] : forms)
            if (entry == filter)
                return withFormEnding(name, form);
        return name;
    };
    const QString chosen = chooseFile(m_window, request);
    if (chosen.isEmpty())
        return false;
    ResultsForm form = m_lastExportForm;
    for (const auto& [filter, kind] : forms)
        if (filter == request.selectedFilter)
            form = kind;
    const QString path = withCsvExtension(chosen, form);
    m_lastExportFolder = QFileInfo(path).absolutePath();
    m_lastExportForm = form;

    if (when == SaveWhen::InBackground && m_model->count() >= m_backgroundSaveRows) {
        // The table as it stands now is what the file gets; the table and
        // any run go on meanwhile.
        auto saving = std::make_shared<Saving>();
        saving->columns = m_model->columns();
        saving->rows = m_model->rows();
        if (!allRows)
            saving->only = std::move(shownOnly);
        saving->path = path;
        saving->form = form;
        saving->since = m_model->versions();
        m_saving = saving;
        const int rows = allRows ? m_model->count() : int(saving->only->size());
        m_longWork->began(
            this,
            tr("Saving %1 rows to %2 (%3 stops)...")
                .arg(m_model->countLocale().toString(rows), QFileInfo(path).fileName(),
                     QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)),
            [this] { return std::pair(m_saveJob.control().done(), m_saveJob.control().total()); });
        m_saveJob.start([saving](JobControl& control) {
            saving->result = saveCsvFile(saving->path, saving->columns, saving->rows, saving->form,
                                         saving->only ? &*saving->only : nullptr, &control);
        });
        return true;
    }
    // During a run this is the table as it stands; the run goes on after.
    const CsvWriteResult saved = saveCsvFile(path, *m_model, form, allRows ? nullptr : &shownOnly);
    if (!saved.ok) {
        m_messages->showMessage(tr("The file %1 could not be saved: %2").arg(path, saved.error),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return false;
    }
    const int rowsSaved = allRows ? m_model->count() : int(shownOnly.size());
    m_window->setStatusText(
        savedText(rowsSaved, QFileInfo(path).fileName(), m_model->countLocale()).toUtf8());
    // Rows left out are not saved: closing still asks about them.
    if (allRows)
        m_window->recoveryKeeper()->markSaved();
    return true;
}

bool KeywordFiles::stopSaving()
{
    if (!m_saveJob.isRunning())
        return false;
    m_saveJob.stop();
    return true;
}

void KeywordFiles::finishSaving()
{
    m_saveJob.waitForFinished();
}

void KeywordFiles::saveEnded(bool stopped)
{
    const std::shared_ptr<Saving> saving = std::move(m_saving);
    if (!saving)
        return;
    const QString name = QFileInfo(saving->path).fileName();
    const CsvWriteResult& saved = saving->result;
    if (!saved.ok && (stopped || saved.stopped)) {
        m_longWork->ended(this, tr("The save was stopped: %1 is as it was.").arg(name));
        return;
    }
    if (!saved.ok) {
        m_longWork->ended(this);
        m_messages->showMessage(
            tr("The file %1 could not be saved: %2").arg(saving->path, saved.error),
            MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    const int rowsSaved = saving->only ? int(saving->only->size()) : saving->rows.size();
    m_longWork->ended(this, savedText(rowsSaved, name, m_model->countLocale()));
    // Saved is what the table was when the save began: a change since, or
    // rows left out, are still to be saved.
    if (!saving->only && m_model->versions().change == saving->since.change)
        m_window->recoveryKeeper()->markSaved();
}

bool KeywordFiles::saveBeforeClose()
{
    finishSaving();
    RecoveryKeeper* keeper = m_window->recoveryKeeper();
    if (!keeper->hasUnsavedChanges())
        return true;
    const int answer = m_messages->showMessage(tr("Save the results before closing?"),
                                               MessageBox::Kind::Information,
                                               MessageBox::Buttons::SaveDiscardCancel);
    if (answer == MessageBox::ResultSave) // a cancelled or failed save keeps the window
        return exportResults(SaveWhen::Now);
    if (answer == MessageBox::ResultDiscard) {
        keeper->markSaved();
        return true;
    }
    return false;
}

} // namespace zanthe
