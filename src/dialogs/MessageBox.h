#pragma once

#include "dialogs/DialogResult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace zanthe {

// The program's one message box. Results are DialogResult's: OK or Cancel;
// the questions that guard the user's rows answer Yes, No, Save or Discard,
// and their default button (Enter) is the one that keeps the data.
class MessageBox final : public QObject {
    Q_OBJECT
public:
    enum class Kind { Information, Warning };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
    using enum DialogResult;

    struct Shown {
        QString text;
        Kind kind;
        Buttons buttons;
        int result;
    };

    explicit MessageBox(QWidget* owner);

    int showMessage(const QByteArray& text, Kind kind, Buttons buttons);
    int showMessage(const QString& text, Kind kind, Buttons buttons);

    // Every message shown so far, with its answer, oldest first.
    const QList<Shown>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

private:
    QWidget* m_owner;
    QList<Shown> m_history;
};

} // namespace zanthe
