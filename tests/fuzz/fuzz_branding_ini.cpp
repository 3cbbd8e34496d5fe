// The profile-file reader and the branding decisions on any file: values are
// trimmed single lines, candidates exist only with their key set, draws stay
// among the candidates, the caption stays short.
#include "FuzzSupport.h"

#include "outside/BrandingConfig.h"
#include "util/IniFile.h"

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

void checkValue(const QByteArray& value)
{
    FUZZ_CHECK(!value.contains('\n') && !value.contains('\r') && !value.contains('\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const IniFile ini = IniFile::parse(bytes);
    const BrandingSettings settings = readBrandingSettings(ini);

    for (const QByteArray& value : {settings.appName, settings.affiliateId, settings.iconPath})
        checkValue(value);
    FUZZ_CHECK(settings.banners.size() <= 3 && settings.links.size() <= 4);
    for (const BannerCandidate& banner : settings.banners) {
        FUZZ_CHECK(!banner.path.isEmpty());
        checkValue(banner.path);
        checkValue(banner.url);
        const QByteArray name = fileNamePart(banner.path);
        FUZZ_CHECK(!name.contains('/') && !name.contains('\\') && !name.contains(':'));
        const PictureFormat format = bannerPictureFormat(banner.path);
        FUZZ_CHECK((format.kind == PictureKind::Unreadable) == format.format.isEmpty());
    }
    for (const LinkCandidate& link : settings.links) {
        FUZZ_CHECK(!link.url.isEmpty());
        checkValue(link.url);
        checkValue(link.name);
    }
    // A value read through the reader's own interface is the same, whatever
    // case the names are asked in.
    FUZZ_CHECK(ini.value("SETTINGS", "appname") == settings.appName);
    FUZZ_CHECK(ini.contains("Settings", "AppName") || settings.appName.isEmpty());
    const QByteArray anyValue = ini.value("Settings", "AppName", "fallback");
    FUZZ_CHECK(ini.contains("Settings", "AppName") ? anyValue == settings.appName
                                                   : anyValue == "fallback");
    BrandingRandom random{quint32(size)};
    const BrandingChoice choice = chooseBranding(settings, random);
    FUZZ_CHECK(choice.banner >= -1 && choice.banner < int(settings.banners.size()));
    FUZZ_CHECK((choice.banner >= 0) == !settings.banners.isEmpty());
    if (settings.links.size() >= 2)
        FUZZ_CHECK(!choice.link2Url.isEmpty());

    const QString caption = brandedCaption("Keyword Zanthe", settings.appName);
    FUZZ_CHECK(caption.size() <= MaxCaptionLength && caption.endsWith(" v1.00"));
    FUZZ_CHECK(caption.isEmpty() || !caption.back().isHighSurrogate());
    return 0;
}
