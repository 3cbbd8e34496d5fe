#pragma once

#include "table/CsvExport.h"
#include "table/TableJob.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace zanthe {

class KeywordTableModel;
class LongWorkDisplay;
class MainWindow;
class MessageBox;
class ShownRows;

// Keyword lists in and results out. A list file (Add Keywords, a file
// dropped on the window) comes into the table, asking whether to add or
// replace when the table holds rows; the table goes out as a results file
// in the form the user picks, where the last one went, and a close that
// would lose unsaved results asks to save them first.
class KeywordFiles final : public QObject {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    // window: the chooser's owner, and where the status, the item count and
    // the main keyword (for a results file's name) are.
    // shown: the rows the view shows, which a save may write alone.
    // longWork: shows a save on its thread.
    KeywordFiles(MainWindow* window, KeywordTableModel* model, const ShownRows* shown,
                 MessageBox* messages, LongWorkDisplay* longWork, QObject* parent = nullptr);
    ~KeywordFiles() override;

    void importKeywordList(const QString& path);
    // Save Results. Now: true once the table is saved; false when cancelled
    // or failed. InBackground: a table of at least backgroundSaveRows rows
    // is written on a thread of its own from a copy of its rows, the window
    // answering meanwhile; true once that save has begun, and its end is
    // said on the status bar (or in a message when it failed).
    enum class SaveWhen { Now, InBackground };
    bool exportResults(SaveWhen when = SaveWhen::InBackground);
    // Writing a million rows takes about a second.
    static constexpr int DefaultBackgroundSaveRows = 100000;
    void setBackgroundSaveRows(int rows) { m_backgroundSaveRows = rows; }
    bool isSaving() const { return m_saveJob.isRunning(); }
    // Stops a save on its thread (Esc): the file is left as it was. False
    // when none was going.
    bool stopSaving();
    // Waits for a save on its thread to end, as a close must.
    void finishSaving();
    // Tests only: called at each step of an import before the table changes,
    // so a test can make that step fail (throw std::bad_alloc, for one).
    enum class ImportStep { Read, RowsBuilt };
    void setImportStepHook(std::function<void(ImportStep)> hook)
    {
        m_importStepHook = std::move(hook);
    }

    // Asked before a close that would lose unsaved results: true when the
    // window may close (nothing to lose, saved, or discarded).
    bool saveBeforeClose();

    // A text file dragged over or dropped on the window (its events) is
    // taken as a copy and imported, unless a run holds the rows.
    void dragEntered(QDragEnterEvent* event);
    void dropped(QDropEvent* event);
    // The one local text file among the dropped items; empty for anything else.
    static QString droppedTextFile(const QMimeData* data);

private:
    struct Saving;
    void saveEnded(bool stopped);

    MainWindow* m_window;
    KeywordTableModel* m_model;
    const ShownRows* m_shown;
    MessageBox* m_messages;
    LongWorkDisplay* m_longWork;
    std::function<void(ImportStep)> m_importStepHook;
    TableJob m_saveJob;
    std::shared_ptr<Saving> m_saving;
    int m_backgroundSaveRows = DefaultBackgroundSaveRows;
    // Where and in which form the last save went (the next save opens
    // there), empty before the first.
    QString m_lastExportFolder;
    ResultsForm m_lastExportForm = ResultsForm::Csv;
};

} // namespace zanthe
