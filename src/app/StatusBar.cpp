#include "app/StatusBar.h"

#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "util/Secrets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace zanthe {

namespace {

// The bar's texts are the window's, translated under its name.
constexpr const char* MainKeywordPrefix = QT_TRANSLATE_NOOP("zanthe::MainWindow", "Main Keyword: ");

QString windowText(const char* text)
{
    return QCoreApplication::translate("zanthe::MainWindow", text);
}

QLabel* makeStatusPanel(QWidget* parent, const char* name, const QString& text,
                        const QString& accessibleName)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAccessibleName(accessibleName);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("bsSkinStatusBar1");
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(17);
    auto* status = new QHBoxLayout(this);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    m_statusText = makeStatusPanel(this, "MainStatusPanel", QString(),
                                   QCoreApplication::translate("zanthe::MainWindow", "Status"));
    m_statusText->setMinimumWidth(1);
    m_mainKeywordText =
        makeStatusPanel(this, "bsSkinStatusPanel1", windowText(MainKeywordPrefix),
                        QCoreApplication::translate("zanthe::MainWindow", "Main keyword"));
    m_mainKeywordText->setFixedWidth(160);
    // The panel's name is translated beside the count texts, where the
    // translations have always kept it.
    m_itemCountText =
        makeStatusPanel(this, "SecondStatusPanel", KeywordTableModel::tr(InitialItemCountText),
                        QCoreApplication::translate("zanthe::KeywordTableModel", "Item count"));
    // 82 at the design font; wider when this font needs it for six digits.
    m_itemCountText->setFixedWidth(qMax(
        82,
        m_itemCountText->fontMetrics().horizontalAdvance(toDisplay(itemsListedText(999999))) + 8));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName("MainGauge");
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(true);
    m_gauge->setFormat("%p%");
    m_gauge->setFixedWidth(130);
    m_gauge->setAccessibleName(
        QCoreApplication::translate("zanthe::MainWindow", "Page download progress"));
    status->addWidget(m_statusText, 1);
    status->addWidget(m_mainKeywordText);
    status->addWidget(m_itemCountText);
    status->addWidget(m_gauge);
}

void StatusBar::setStatusText(const QString& text)
{
    // Whatever a run or services.ini says, no secret of the file is shown.
    m_statusFullText = Secrets::masked(text);
    elideStatusText();
}

void StatusBar::setStatusToolTip(const QString& tip)
{
    m_statusText->setToolTip(Secrets::masked(tip));
}

void StatusBar::clearStatusToolTip()
{
    if (!m_statusText->toolTip().isEmpty())
        m_statusText->setToolTip({});
}

void StatusBar::setMainKeyword(const QString& keyword)
{
    m_mainKeyword = keyword;
    elideMainKeywordText();
}

void StatusBar::setItemCountText(const QString& text)
{
    m_itemCountText->setText(text);
}

void StatusBar::showProgress(int done, int planned)
{
    m_gauge->setRange(0, qMax(1, planned));
    m_gauge->setValue(qMin(done, qMax(1, planned)));
}

void StatusBar::fitTexts()
{
    elideStatusText();
    elideMainKeywordText();
}

void StatusBar::elideStatusText()
{
    // A few pixels spare for the style's own padding inside the panel.
    const int room = m_statusText->contentsRect().width() - 2 * m_statusText->margin() - 6;
    // Before the window shows, the panel has no width of its own yet.
    const QString shown =
        m_statusText->isVisible()
            ? m_statusText->fontMetrics().elidedText(m_statusFullText, Qt::ElideMiddle, room)
            : m_statusFullText;
    m_statusText->setText(shown);
    // Only the tooltip eliding put there is eliding's to change.
    const QString tip = shown == m_statusFullText ? QString() : m_statusFullText;
    const QString current = m_statusText->toolTip();
    if (current.isEmpty() || current == m_statusElisionTip) {
        m_statusText->setToolTip(tip);
        m_statusElisionTip = tip;
    }
}

void StatusBar::elideMainKeywordText()
{
    const QString text = windowText(MainKeywordPrefix) + m_mainKeyword;
    const int room =
        m_mainKeywordText->contentsRect().width() - 2 * m_mainKeywordText->margin() - 6;
    const QString shown =
        m_mainKeywordText->isVisible()
            ? m_mainKeywordText->fontMetrics().elidedText(text, Qt::ElideRight, room)
            : text;
    m_mainKeywordText->setText(shown);
    m_mainKeywordText->setToolTip(shown == text ? QString() : text);
}

} // namespace zanthe
