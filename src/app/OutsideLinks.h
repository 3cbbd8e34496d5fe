#pragma once

#include <QCoreApplication>
#include <QObject>

class QWidget;

namespace zanthe {

class MessageBox;
struct BrandingTexts;

// What leaves the program: Help and Make Money open pages in the browser, a
// click on the banner opens its address, Check Updates hands over to the
// updater and closes the window.
class OutsideLinks final : public QObject {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    // branding: the window's own, read at each click; window: closed for an
    // update.
    OutsideLinks(QWidget* window, const BrandingTexts& branding, MessageBox* messages,
                 QObject* parent = nullptr);

    void openHelp();
    void openMakeMoney();
    // Either banner, still or animated, opens the banner's address.
    void openBannerAddress();
    void checkUpdates();

private:
    QWidget* m_window;
    const BrandingTexts& m_branding;
    MessageBox* m_messages;
};

} // namespace zanthe
