#pragma once

#include "KeywordTableModel.h"
#include "TableJob.h"

#include <QLocale>

#include <memory>

namespace zanthe {

// Sorts the table by a column on a thread of its own: the rows are copied
// (their texts shared, not copied), the order is found on the copy while
// the table goes on answering and changing, and applied when found
// (KeywordTableModel::applyFoundOrder). Stopping loses nothing: the table
// stays in the order it had.
class BackgroundSort final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundSort(KeywordTableModel* model, QObject* parent = nullptr);

    // Sorts by `column`; a sort still going is dropped for this one.
    // `locale`: the keyword order's. False, and no finished(), for a column
    // the table does not have.
    bool start(int column, bool ascending, const QLocale& locale = QLocale());
    void stop() { m_job.stop(); }
    bool isRunning() const { return m_job.isRunning(); }
    // Steps done of the whole, while it runs.
    const JobControl& control() const { return m_job.control(); }

signals:
    // The sort ended: `applied` when the table now has its order, false when
    // it was stopped first.
    void finished(bool applied);

private:
    struct Sorting;
    void applyFound(bool stopped);

    KeywordTableModel* m_model;
    TableJob m_job;
    std::shared_ptr<Sorting> m_sorting;
};

} // namespace zanthe
