#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace zanthe {

class StatusBar;

// What the window shows while work on a thread of its own (a sort, a
// save of millions of rows) goes on: what it does in the status text, how
// far it got on the gauge, and at its end the status it covered, or why it
// stopped.
class LongWorkDisplay final : public QObject {
    Q_OBJECT
public:
    // Steps done of the whole, asked every ProgressMs while work goes on.
    using Progress = std::function<std::pair<qint64, qint64>()>;
    static constexpr int ProgressMs = 100;

    explicit LongWorkDisplay(StatusBar* statusBar, QObject* parent = nullptr);

    // `who` began work, or new work in place of its last.
    void began(const QObject* who, const QString& what, Progress progress);
    // `outcome` is said when it is not empty; otherwise the status from
    // before the work comes back once no work is left.
    void ended(const QObject* who, const QString& outcome = {});

private:
    StatusBar* m_statusBar;
    QTimer m_timer;
    Progress m_progress;
    QList<const QObject*> m_going;
    std::optional<QString> m_covered;
};

} // namespace zanthe
