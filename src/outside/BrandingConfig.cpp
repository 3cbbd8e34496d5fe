/*
 * Reads the branding section of an INI file into candidate lists, draws one banner and up to two
 * distinct links from them, and works out banner picture formats and sizes, the window caption and
 * the skin style sheet. readBrandingSettings fills the lists that chooseBranding draws from, using
 * a BrandingRandom from brandingRandom(), whose seed setBrandingSeed can fix for the whole
 * process. Skins go from readSkinFile to decodeSkin, which unpacks a qCompress stream within
 * MaxSkinBytes, strips a UTF-8 byte-order mark and refuses text that is not UTF-8, holds NUL, is
 * blank or has unbalanced braces.
 */
#include "BrandingConfig.h"

#include "ProgramConstants.h"
#include "table/ByteText.h"
#include "util/FileBytes.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <limits>

namespace zanthe {

// Numbered keys are read in order and a missing number is skipped: with only BannerPath1 and
// BannerPath3 set there are two banners, at positions 0 and 1.
BrandingSettings readBrandingSettings(const IniFile& ini)
{
    const auto read = [&ini](const QByteArray& key) { return ini.value(BrandingSection, key); };
    BrandingSettings s;
    s.appName = read("AppName");
    s.affiliateId = read("AfiliateID");
    s.iconPath = read("IconPath");
    for (int i = 1; i <= 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray path = read("BannerPath" + n);
        if (!path.isEmpty())
            s.banners.append({path, read("BannerURL" + n)});
    }
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray url = read("Link" + n + "URL");
        if (!url.isEmpty())
            s.links.append({url, read("Link" + n + "Name")});
    }
    return s;
}

namespace {
// A function-local static, shared by every later brandingRandom() call until setBrandingSeed
// changes it.
std::optional<quint32>& fixedSeed()
{
    static std::optional<quint32> seed;
    return seed;
}
} // namespace

BrandingRandom::BrandingRandom()
    : m_generator(QRandomGenerator::system()->generate())
{}

BrandingRandom::BrandingRandom(quint32 seed)
    : m_generator(seed)
{}

// Callers pass only the size of a non-empty list, so count is at least 1.
int BrandingRandom::below(int count)
{
    return int(m_generator.bounded(quint32(count)));
}

void setBrandingSeed(std::optional<quint32> seed)
{
    fixedSeed() = seed;
}

BrandingRandom brandingRandom()
{
    // Each call with a fixed seed starts a new generator from the same seed, so the draws repeat
    // exactly from call to call.
    return fixedSeed() ? BrandingRandom(*fixedSeed()) : BrandingRandom();
}

BrandingChoice chooseBranding(const BrandingSettings& settings, BrandingRandom& random)
{
    BrandingChoice c;
    if (!settings.banners.isEmpty()) {
        // Draw order is banner, first link, second link; changing it changes which choice a given
        // seed produces.
        c.banner = random.below(int(settings.banners.size()));
        c.bannerUrl = settings.banners.at(c.banner).url;
        c.bannerImagePath = settings.banners.at(c.banner).path;
    }
    QList<LinkCandidate> links = settings.links;
    if (!links.isEmpty()) {
        // Example: with links [A, B, C] a draw of 1 takes B and leaves [A, C], so the second draw
        // picks among two; with a single link, link2 stays empty.
        const LinkCandidate first = links.takeAt(random.below(int(links.size())));
        c.link1Url = first.url;
        c.link1Name = first.name;
    }
    // The first pick is out of the list, so the second is always another one.
    if (!links.isEmpty()) {
        const LinkCandidate& second = links.at(random.below(int(links.size())));
        c.link2Url = second.url;
        c.link2Name = second.name;
    }
    return c;
}

// Example: "C:\img\a.gif" is cut after its last backslash, giving "a.gif"; with no separator cut
// stays -1 and the whole path is returned.
QByteArray fileNamePart(const QByteArray& path)
{
    qsizetype cut = -1;
    for (const char separator : {'\\', '/', ':'})
        cut = std::max(cut, path.lastIndexOf(separator));
    return path.mid(cut + 1);
}

QString storedBannerName(int position)
{
    return QStringLiteral("dbimg%1.dat").arg(position + 1);
}

PictureFormat bannerPictureFormat(const QByteArray& configuredPath)
{
    // ".gif" is tested before the extension, so "x.gif.png" counts as an animation.
    const QByteArray name = fileNamePart(configuredPath).toLower();
    if (name.contains(".gif"))
        return {PictureKind::Animated, "gif"};
    const qsizetype dot = name.lastIndexOf('.');
    // A name with no dot gets an empty extension, which matches nothing and falls through to
    // Unreadable.
    const QByteArray extension = dot < 0 ? QByteArray() : name.mid(dot + 1);
    if (extension == "bmp" || extension == "ico" || extension == "png")
        return {PictureKind::Still, extension};
    if (extension == "jpg" || extension == "jpeg")
        return {PictureKind::Still, "jpeg"};
    return {PictureKind::Unreadable, {}};
}

int bannerPanelHeight(int pictureHeight)
{
    return pictureHeight + 10;
}

// Example: an 800x300 picture in a 500-wide window gets the bound 500x200 and scales to 500x187;
// max(1, windowWidth) keeps a zero width from giving an empty bound.
QSize bannerPictureSize(QSize picture, int windowWidth)
{
    const QSize bound(std::min(picture.width(), std::max(1, windowWidth)),
                      std::min(picture.height(), MaxBannerHeight));
    // An empty picture, or one that already fits inside both limits, is returned unchanged.
    if (picture.isEmpty() || bound == picture)
        return picture;
    const QSize fit = picture.scaled(bound, Qt::KeepAspectRatio);
    // A hair-thin picture keeps at least one pixel each way.
    return {std::max(1, fit.width()), std::max(1, fit.height())};
}

QString brandedCaption(const QString& formCaption, const QByteArray& appName)
{
    const QString version = QStringLiteral(" v") + QLatin1String(VersionText);
    // Decoded whole: whether the name reads as UTF-8 depends on all of it.
    QString caption = appName.isEmpty() ? formCaption : toDisplay(appName);
    // Only the name is cut, so the version always survives: with a six-character version suffix
    // the name keeps 250 characters; a trailing high surrogate is then dropped so that half a pair
    // never ends the caption.
    if (caption.size() > MaxCaptionLength - version.size()) {
        caption.truncate(MaxCaptionLength - version.size());
        if (caption.back().isHighSurrogate())
            caption.chop(1);
    }
    return caption + version;
}

namespace {

// qCompress output: a 4-byte length, then a zlib stream whose two header
// bytes name the deflate method and pass their own check.
bool looksCompressed(const QByteArray& bytes)
{
    // Fewer than six bytes cannot hold the length word and both header bytes. Example: 0x78 0x9C
    // has method 8 and 0x789C = 30876 = 31 × 996.
    if (bytes.size() < 6)
        return false;
    const auto cmf = quint8(bytes.at(4));
    const auto flg = quint8(bytes.at(5));
    return (cmf & 0x0F) == 8 && ((cmf << 8) | flg) % 31 == 0;
}

// Braces must pair up outside comments and quoted strings; a truncated or
// foreign file rarely manages that.
bool bracesBalance(const QString& sheet)
{
    // Inside a quote, a backslash skips the next character, so an escaped quote does not close the
    // string; a quote still open at the end fails the check.
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet.at(i);
        if (!quote.isNull()) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < sheet.size() && sheet.at(i + 1) == '*') {
            const qsizetype end = sheet.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0 && quote.isNull();
}

QString tooLargeSkin()
{
    return QStringLiteral("the skin is larger than 16 MiB");
}

enum class Inflated { Whole, Damaged, TooLarge };

// Unpacks a zlib stream into out, a piece at a time, giving up once the
// output would pass limit.
Inflated inflateWithin(QByteArrayView stream, qsizetype limit, QByteArray& out)
{
    out.clear();
    // avail_in is a uInt, so a longer stream cannot be handed to zlib in one piece.
    if (stream.size() > qsizetype(std::numeric_limits<uInt>::max()))
        return Inflated::TooLarge;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Inflated::Damaged;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    Inflated result = Inflated::Whole;
    std::array<char, 64 * 1024> piece;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = uInt(piece.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with a fresh output piece: the input ended too soon.
        if (status != Z_OK && status != Z_STREAM_END) {
            result = Inflated::Damaged;
            break;
        }
        const qsizetype produced = qsizetype(piece.size() - z.avail_out);
        // The limit is checked before appending, so out never passes it: near 16 MiB, one more
        // full 64 KiB piece gives TooLarge.
        if (out.size() + produced > limit) {
            result = Inflated::TooLarge;
            break;
        }
        out.append(piece.data(), produced);
        if (status == Z_STREAM_END)
            break;
    }
    inflateEnd(&z);
    // Partial output is dropped, so a caller never sees half a sheet.
    if (result != Inflated::Whole)
        out.clear();
    return result;
}

} // namespace

SkinReadResult decodeSkin(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (looksCompressed(bytes)) {
        // qUncompress would allocate whatever the length in front claims and
        // grow past it on a lying one, so the stream is unpacked here within
        // the limit.
        const quint32 claimed = qFromBigEndian<quint32>(bytes.constData());
        // Only the claim is checked here; the real size is bounded by inflateWithin, whatever the
        // claim says.
        if (claimed > quint32(MaxSkinBytes))
            return {{}, tooLargeSkin()};
        switch (inflateWithin(QByteArrayView(bytes).sliced(4), MaxSkinBytes, text)) {
        case Inflated::Whole:
            break;
        case Inflated::Damaged:
            return {{}, QStringLiteral("the compressed skin is damaged")};
        case Inflated::TooLarge:
            return {{}, tooLargeSkin()};
        }
        // A stream that unpacks to nothing counts as damaged, not as an empty skin.
        if (text.isEmpty())
            return {{}, QStringLiteral("the compressed skin is damaged")};
    } else if (text.size() > MaxSkinBytes) {
        return {{}, tooLargeSkin()};
    }
    // The mark is removed before decoding so it does not become a leading U+FEFF in the sheet.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString sheet = decoder.decode(text);
    // UTF-8 decodes a NUL byte without error, so NUL needs its own test on the bytes.
    if (decoder.hasError() || text.contains('\0'))
        return {{}, QStringLiteral("the skin is not text")};
    if (sheet.trimmed().isEmpty())
        return {{}, QStringLiteral("the skin is empty")};
    if (!bracesBalance(sheet))
        return {{}, QStringLiteral("the skin is not a style sheet")};
    return {sheet, {}};
}

SkinReadResult readSkinFile(const QString& path)
{
    // Packed text is far smaller than the sheet, so a file past the limit is
    // refused without reading it.
    if (QFileInfo(path).size() > MaxSkinBytes)
        return {{}, tooLargeSkin()};
    const FileBytes file = readFileBytes(path);
    if (!file.ok)
        return {{}, file.error};
    return decodeSkin(file.bytes);
}

} // namespace zanthe
