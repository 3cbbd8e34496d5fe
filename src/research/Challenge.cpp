#include "Challenge.h"

#include "util/TextUtils.h"
#include "web/PageFetcher.h"

namespace zanthe {

ChallengeFields readChallengeFields(const QByteArray& pageHtml)
{
    PageCursor cursor(pageHtml);
    ChallengeFields fields;
    fields.randomValue =
        extractBetween(R"(<input type="hidden" name="random" value=")", R"(")", 0, cursor);
    fields.seedValue =
        extractBetween(R"(<input type="hidden" name="seed" value=")", R"(")", 0, cursor);
    fields.imageUrl = extractBetween(R"(src=")", R"(")", 0, cursor);
    // One pass only: "&amp;amp;" is meant to stay "&amp;".
    fields.imageUrl.replace("&amp;", "&");
    return fields;
}

QUrl imageAddress(const QByteArray& imageUrl, const QByteArray& serviceBase)
{
    // Browsers drop blanks around an attribute's address; so do we.
    const QByteArray text = imageUrl.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url = QUrl::fromEncoded(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty()) {
        // The challenge pages live directly under the service's base address.
        const QUrl pages = QUrl::fromEncoded(serviceBase + '/', QUrl::TolerantMode);
        url = pages.resolved(url);
    }
    return isWebAddress(url) ? url : QUrl();
}

} // namespace zanthe
