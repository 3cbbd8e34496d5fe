// The keyword order every comparison and every sort of keywords answers
// to: the locale's collator, letter case ignored, punctuation counted.
#include "KeywordCollation.h"

#include "ByteText.h"

#include <algorithm>
#include <array>

#if defined(ZANTHE_HAVE_ICU)
#include <unicode/ucol.h>
#endif

namespace zanthe {

QString keywordText(QByteArrayView keyword)
{
    for (const char c : keyword)
        if (static_cast<unsigned char>(c) >= 0x80)
            return toDisplay(keyword.toByteArray());
    return QString::fromLatin1(keyword);
}

KeywordCollation::KeywordCollation(const QLocale& locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

int KeywordCollation::compareText(QStringView a, QStringView b) const
{
    const int c = m_collator.compare(a, b);
    return (c > 0) - (c < 0);
}

int KeywordCollation::compare(QByteArrayView a, QByteArrayView b) const
{
    return compareText(keywordText(a), keywordText(b));
}

#if defined(ZANTHE_HAVE_ICU)

KeywordSortKeys::KeywordSortKeys(const KeywordCollation& keywords)
{
    const QLocale locale = keywords.collator().locale();
    if (locale.language() == QLocale::C)
        return; // QCollator compares code points there, without ICU
    // QCollator opens its ICU collator under the locale's BCP 47 name with
    // underscores and sets these four attributes; the same here gives the
    // same order.
    const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        m_collator = nullptr;
        return;
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status) || !agreesWith(keywords)) {
        ucol_close(m_collator);
        m_collator = nullptr;
    }
}

KeywordSortKeys::~KeywordSortKeys()
{
    if (m_collator)
        ucol_close(m_collator);
}

void KeywordSortKeys::appendKey(QStringView text, std::vector<quint8>& out) const
{
    if (text.isEmpty())
        return; // QCollator ranks the empty text before all others
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    std::array<uint8_t, 512> small;
    // The length returned counts the terminating zero, which is left out.
    int32_t size = ucol_getSortKey(m_collator, chars, length, small.data(), int32_t(small.size()));
    if (size <= int32_t(small.size())) {
        out.insert(out.end(), small.data(), small.data() + size - 1);
        return;
    }
    std::vector<uint8_t> large(size_t(size), 0);
    size = ucol_getSortKey(m_collator, chars, length, large.data(), int32_t(large.size()));
    out.insert(out.end(), large.data(), large.data() + size - 1);
}

bool KeywordSortKeys::agreesWith(const KeywordCollation& keywords) const
{
    // A guard against a Qt that opens its collator differently: texts on
    // which locales differ (accents, contractions, expansions, scripts,
    // punctuation, digits) put in key order must be in QCollator's order.
    static const char16_t* const probes[] = {
        u"a",      u"A",      u"\u00e1",    u"a\u0301", u"\u00e4", u"ae",     u"\u00e6", u"\u00e5",
        u"aa",     u"b",      u"c",         u"\u010d",  u"ch",     u"cz",     u"d",      u"e",
        u"\u00e9", u"\u00e8", u"\u00ea",    u"h",       u"i",      u"\u0131", u"ll",     u"n",
        u"\u00f1", u"o",      u"\u00f6",    u"\u00f8",  u"s",      u"ss",     u"\u00df", u"v",
        u"w",      u"y",      u"\u00fc",    u"z",       u"\u0430", u"\u0435", u"\u0451", u"\u0436",
        u"\u044f", u"\u65e5", u"\u672c",    u"\u4e2d",  u"\u30a2", u"\u3042", u"\u30fc", u"-",
        u"_",      u" ",      u"co-op",     u"coop",    u"1",      u"10",     u"2",      u"@",
        u"\u00a0", u"\t",     u"\U0001F3B1"};
    const size_t count = std::size(probes);
    std::vector<std::vector<quint8>> keys(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        appendKey(QStringView(probes[i]), keys[i]);
        order[i] = i;
    }
    const auto key = [&](size_t i) {
        return QByteArrayView(reinterpret_cast<const char*>(keys[i].data()),
                              qsizetype(keys[i].size()));
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    for (size_t i = 1; i < count; ++i) {
        const size_t a = order[i - 1], b = order[i];
        const int expected = key(a) < key(b) ? -1 : 0;
        if (keywords.compareText(QStringView(probes[a]), QStringView(probes[b])) != expected)
            return false;
    }
    return true;
}

#else

KeywordSortKeys::KeywordSortKeys(const KeywordCollation&)
{}
KeywordSortKeys::~KeywordSortKeys() = default;
void KeywordSortKeys::appendKey(QStringView, std::vector<quint8>&) const
{}
bool KeywordSortKeys::agreesWith(const KeywordCollation&) const
{
    return false;
}

#endif

} // namespace zanthe
