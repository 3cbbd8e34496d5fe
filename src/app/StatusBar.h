#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;

namespace zanthe {

// The window's status bar: the status text, the main keyword, the item
// count and the gauge. A text too long for its panel shows elided, whole in
// the panel's tooltip.
class StatusBar final : public QFrame {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // The status text whole, as last set (the panel may show it elided).
    void setStatusText(const QString& text);
    const QString& statusText() const { return m_statusFullText; }
    // What is said beside the status (a failed fetch's address and reason)
    // as the status panel's tooltip; eliding leaves such a tooltip alone.
    void setStatusToolTip(const QString& tip);
    void clearStatusToolTip();
    void setMainKeyword(const QString& keyword);
    void setItemCountText(const QString& text);
    // The gauge at `done` of `planned`.
    void showProgress(int done, int planned);
    // Elides the texts to their panels as laid out now; before the window
    // shows, the panels have no width of their own and show them whole.
    void fitTexts();

private:
    void elideStatusText();
    void elideMainKeywordText();

    QLabel* m_statusText = nullptr;
    QLabel* m_mainKeywordText = nullptr;
    QLabel* m_itemCountText = nullptr;
    QProgressBar* m_gauge = nullptr;
    QString m_mainKeyword;
    // The status text as set, before eliding, and the tooltip eliding put
    // on the panel (a tooltip set by anyone else stays).
    QString m_statusFullText;
    QString m_statusElisionTip;
};

} // namespace zanthe
