#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QMovie;

namespace zanthe {

// The branding texts the window keeps once applied: what its banner and
// Make Money open, and what the link labels and the icon came from.
struct BrandingTexts {
    QByteArray affiliateId;
    QByteArray bannerUrl;
    QByteArray bannerImagePath;
    QByteArray link1Name;
    QByteArray link1Url;
    QByteArray link2Name;
    QByteArray link2Url;
    QByteArray appIconPath;
};

// What "dbconfig.dat" beside the program asks of the main window, read and
// decoded; the window applies it (MainWindow::applyBranding). Nothing here
// touches the window.
struct WindowBranding {
    // Without the file (or when reading it failed) only `styleSheet` counts.
    bool found = false;
    QString caption;
    BrandingTexts texts;
    // The banner picture, still or animated (the movie not yet started, and
    // owned by no one until the window takes it); neither: the banner area
    // hides.
    QImage stillBanner;
    std::unique_ptr<QMovie> animatedBanner;
    // The skin's style sheet; none: the look stays.
    std::optional<QString> styleSheet;
    // Null: the application's icon stays.
    QIcon icon;

    WindowBranding();
    WindowBranding(WindowBranding&&) noexcept;
    WindowBranding& operator=(WindowBranding&&) noexcept;
    ~WindowBranding();
};

// Reads the branding files beside the program for a window now captioned
// `caption` and `windowWidth` pixels wide (a banner is never wider).
// Branding is decoration: whatever goes wrong reading it gives the built-in
// look and no other change.
WindowBranding readWindowBranding(const QString& caption, int windowWidth);

} // namespace zanthe
