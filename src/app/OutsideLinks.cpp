// Outside links and the update hand-off.
#include "app/OutsideLinks.h"

#include "app/Branding.h"
#include "dialogs/MessageBox.h"
#include "outside/Browser.h"
#include "outside/ProgramConstants.h"
#include "outside/Updater.h"
#include "web/ProgramFolder.h"

#include <QWidget>

namespace zanthe {

OutsideLinks::OutsideLinks(QWidget* window, const BrandingTexts& branding, MessageBox* messages,
                           QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_branding(branding)
    , m_messages(messages)
{}

void OutsideLinks::openHelp()
{
    openInBrowser(HelpPageUrl);
}

void OutsideLinks::openMakeMoney()
{
    openInBrowser(makeMoneyAddress(m_branding.affiliateId));
}

void OutsideLinks::openBannerAddress()
{
    if (!m_branding.bannerUrl.isEmpty())
        openInBrowser(m_branding.bannerUrl);
}

void OutsideLinks::checkUpdates()
{
    if (isSystemFolder(programFolder())) {
        // A packaged copy: replacing its files is the package manager's job.
        m_messages->showMessage(tr("This copy was installed with the system's packages: updates "
                                   "come with the system's package manager."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    if (!updaterPresent()) {
        m_messages->showMessage(
            tr("The updater module is missing. Please reinstall again the current version!"),
            MessageBox::Kind::Warning, MessageBox::Buttons::Ok);
        return;
    }
    const int answer = m_messages->showMessage(
        tr("To update your software the application will close to\n\rreplace some files. "
           "Do you want to update now?"),
        MessageBox::Kind::Information, MessageBox::Buttons::OkCancel);
    if (answer == MessageBox::ResultCancel)
        return;
    // Closing is what the user agreed to; whether the updater came up is
    // not checked, as it runs on its own from here.
    startUpdater();
    m_window->close();
}

} // namespace zanthe
