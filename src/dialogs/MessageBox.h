#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace zanthe {

// The program's one message box. Result 1 for OK, 2 for Cancel; the
// questions that guard the user's rows answer Yes, No, Save or Discard, and
// their default button (Enter) is the one that keeps the data.
class MessageBox final : public QObject {
    Q_OBJECT
public:
    enum class Kind { Information, Warning };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;
    static constexpr int ResultYes = 6;
    static constexpr int ResultNo = 7;
    static constexpr int ResultSave = 8;
    static constexpr int ResultDiscard = 9;

    struct Shown {
        QString text;
        Kind kind;
        Buttons buttons;
        int result;
    };

    explicit MessageBox(QWidget* owner);

    int showMessage(const QByteArray& text, Kind kind, Buttons buttons, int helpContext = 0);
    int showMessage(const QString& text, Kind kind, Buttons buttons, int helpContext = 0);

    // Every message shown so far, with its answer, oldest first.
    const QList<Shown>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

private:
    QWidget* m_owner;
    QList<Shown> m_history;
};

} // namespace zanthe
