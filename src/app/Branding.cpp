#include "Branding.h"

#include "Look.h"
#include "app/MainWindow.h"
#include "outside/BrandingConfig.h"
#include "table/ByteText.h"
#include "web/ProgramFolder.h"

#include <QApplication>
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
bool showBannerPicture(MainWindow* form, const QString& storedFile,
                       const QByteArray& configuredPath)
{
    const PictureFormat format = bannerPictureFormat(configuredPath);
    // The size is read from the picture's header, so an oversized one is
    // decoded at the size shown where its format allows.
    QSize fullSize;
    {
        QImageReader header(storedFile, format.format);
        header.setAutoDetectImageFormat(false);
        fullSize = header.size();
    }
    const QSize shownSize = bannerPictureSize(fullSize, form->width());
    switch (format.kind) {
    case PictureKind::Animated: {
        auto* movie = new QMovie(storedFile, format.format, form);
        if (shownSize != fullSize)
            movie->setScaledSize(shownSize);
        if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
            delete movie;
            return false;
        }
        const QSize size = movie->currentImage().size();
        form->m_animatedBanner->show();
        form->m_stillBanner->hide();
        form->m_animatedBanner->setMovie(movie);
        form->m_animatedBanner->resize(size);
        form->m_bannerMovie = movie;
        movie->start();
        form->m_bannerArea->setFixedHeight(bannerPanelHeight(size.height()));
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
        const QSize fit = bannerPictureSize(image.size(), form->width());
        if (fit != image.size())
            image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        form->m_animatedBanner->hide();
        form->m_stillBanner->show();
        form->m_stillBanner->setPixmap(QPixmap::fromImage(image));
        form->m_stillBanner->resize(image.size());
        form->m_bannerArea->setFixedHeight(bannerPanelHeight(image.height()));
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

void setLink(LinkLabel* label, const QByteArray& name, const QByteArray& url)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(toDisplay(name));
    label->address = url;
}

// Sized with the look that will draw it: the skin may change the font.
void fitToText(LinkLabel* label)
{
    label->ensurePolished();
    label->adjustSize();
}

void applyBrandingFiles(MainWindow* form)
{
    const QString folder = programFolder();
    const QString configFile = folder + QLatin1String(BrandingFileName);
    if (!QFileInfo(configFile).isFile())
        return;
    // An unreadable file reads as one without keys.
    const BrandingSettings settings = readBrandingSettings(readIniFile(configFile).ini);

    form->setWindowTitle(brandedCaption(form->windowTitle(), settings.appName));
    if (!settings.affiliateId.isEmpty())
        form->m_affiliateId = settings.affiliateId;

    BrandingRandom random = brandingRandom();
    const BrandingChoice choice = chooseBranding(settings, random);
    if (choice.banner >= 0) {
        form->m_bannerUrl = choice.bannerUrl;
        form->m_bannerImagePath = choice.bannerImagePath;
    }
    if (!form->m_bannerUrl.isEmpty()) {
        form->m_stillBanner->setCursor(Qt::PointingHandCursor);
        form->m_animatedBanner->setCursor(Qt::PointingHandCursor);
    }

    // A banner that is missing or cannot be read hides the panel, quietly.
    const QString storedFile = folder + storedBannerName(choice.banner);
    const bool bannerShown = !form->m_bannerImagePath.isEmpty() && QFileInfo(storedFile).isFile() &&
                             showBannerPicture(form, storedFile, form->m_bannerImagePath);
    if (!bannerShown)
        form->m_bannerArea->hide();

    form->m_link1Url = choice.link1Url;
    form->m_link1Name = choice.link1Name;
    form->m_link2Url = choice.link2Url;
    form->m_link2Name = choice.link2Name;
    setLink(form->m_link1Label, form->m_link1Name, form->m_link1Url);
    setLink(form->m_link2Label, form->m_link2Name, form->m_link2Url);

    // A skin that cannot be read leaves the built-in look.
    const QString skinFile = folder + QLatin1String(SkinFileName);
    if (QFileInfo(skinFile).isFile()) {
        const SkinReadResult skin = readSkinFile(skinFile);
        if (skin.ok())
            applyStyleSheet(skin.styleSheet);
    }
    fitToText(form->m_link1Label);
    fitToText(form->m_link2Label);

    if (!settings.iconPath.isEmpty())
        form->m_appIconPath = settings.iconPath;
    const QByteArray iconName = fileNamePart(form->m_appIconPath);
    const QString iconFile = folder + toDisplay(iconName);
    if (!iconName.isEmpty() && QFileInfo(iconFile).isFile()) {
        const QIcon icon = readIcon(iconFile);
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
    }
}

} // namespace

void applyBranding(MainWindow* form)
{
    // Branding is decoration: whatever goes wrong with it, the built-in look
    // stays and the program runs.
    try {
        applyBrandingFiles(form);
    } catch (const std::exception& e) {
        applyStyleSheet(builtInStyleSheet());
        qWarning("Branding not applied: %s", e.what());
    }
}

} // namespace zanthe
