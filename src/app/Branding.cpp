#include "Branding.h"

#include "Look.h"
#include "outside/BrandingConfig.h"
#include "table/ByteText.h"
#include "web/ProgramFolder.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>

namespace zanthe {

namespace {

// Reads the stored picture in place, in the format its configured name
// implies; the stored file itself is never renamed or written. False when
// the picture cannot be read.
bool readBannerPicture(WindowBranding& branding, const QString& storedFile,
                       const QByteArray& configuredPath, int windowWidth)
{
    // A FIFO or a device would block or never end the read.
    if (!QFileInfo(storedFile).isFile())
        return false;
    const PictureFormat format = bannerPictureFormat(configuredPath);
    // The size is read from the picture's header, so an oversized one is
    // decoded at the size shown where its format allows.
    QSize fullSize;
    {
        QImageReader header(storedFile, format.format);
        header.setAutoDetectImageFormat(false);
        fullSize = header.size();
    }
    const QSize shownSize = bannerPictureSize(fullSize, windowWidth);
    switch (format.kind) {
    case PictureKind::Animated: {
        auto movie = std::make_unique<QMovie>(storedFile, format.format);
        if (shownSize != fullSize)
            movie->setScaledSize(shownSize);
        if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull())
            return false;
        branding.animatedBanner = std::move(movie);
        return true;
    }
    case PictureKind::Still: {
        QImageReader reader(storedFile, format.format);
        reader.setAutoDetectImageFormat(false);
        if (shownSize != fullSize)
            reader.setScaledSize(shownSize);
        QImage image = reader.read();
        if (image.isNull())
            return false;
        // A format that could not tell its size before reading is scaled now.
        const QSize fit = bannerPictureSize(image.size(), windowWidth);
        if (fit != image.size())
            image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        branding.stillBanner = std::move(image);
        return true;
    }
    case PictureKind::Unreadable:
        break;
    }
    return false;
}

// Every size an icon file holds; a file that holds no readable picture gives
// a null icon.
QIcon readIcon(const QString& file)
{
    QIcon icon;
    if (!QFileInfo(file).isFile())
        return icon;
    QImageReader reader(file);
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

WindowBranding readBrandingFiles(const QString& caption, int windowWidth)
{
    WindowBranding branding;
    const QString folder = programFolder();
    const QString configFile = folder + QLatin1String(BrandingFileName);
    if (!QFileInfo(configFile).isFile())
        return branding;
    branding.found = true;
    // An unreadable file reads as one without keys.
    const BrandingSettings settings = readBrandingSettings(readIniFile(configFile).ini);
    BrandingTexts& texts = branding.texts;

    branding.caption = brandedCaption(caption, settings.appName);
    texts.affiliateId = settings.affiliateId;

    BrandingRandom random = brandingRandom();
    const BrandingChoice choice = chooseBranding(settings, random);
    if (choice.banner >= 0) {
        texts.bannerUrl = choice.bannerUrl;
        texts.bannerImagePath = choice.bannerImagePath;
    }

    // A banner that is missing or cannot be read hides the panel, quietly.
    const QString storedFile = folder + storedBannerName(choice.banner);
    if (!texts.bannerImagePath.isEmpty() && QFileInfo(storedFile).isFile())
        readBannerPicture(branding, storedFile, texts.bannerImagePath, windowWidth);

    texts.link1Url = choice.link1Url;
    texts.link1Name = choice.link1Name;
    texts.link2Url = choice.link2Url;
    texts.link2Name = choice.link2Name;

    // A skin that cannot be read leaves the built-in look.
    const QString skinFile = folder + QLatin1String(SkinFileName);
    if (QFileInfo(skinFile).isFile()) {
        const SkinReadResult skin = readSkinFile(skinFile);
        if (skin.ok())
            branding.styleSheet = skin.styleSheet;
    }

    texts.appIconPath = settings.iconPath;
    const QByteArray iconName = fileNamePart(texts.appIconPath);
    const QString iconFile = folder + toDisplay(iconName);
    if (!iconName.isEmpty() && QFileInfo(iconFile).isFile())
        branding.icon = readIcon(iconFile);
    return branding;
}

} // namespace

WindowBranding::WindowBranding() = default;
WindowBranding::WindowBranding(WindowBranding&&) noexcept = default;
WindowBranding& WindowBranding::operator=(WindowBranding&&) noexcept = default;
WindowBranding::~WindowBranding() = default;

WindowBranding readWindowBranding(const QString& caption, int windowWidth)
{
    try {
        return readBrandingFiles(caption, windowWidth);
    } catch (const std::exception& e) {
        qWarning("Branding not applied: %s", e.what());
        WindowBranding builtIn;
        builtIn.styleSheet = builtInStyleSheet();
        return builtIn;
    }
}

} // namespace zanthe
