// The keyword order every comparison and every sort of keywords answers
// to: the locale's collator, letter case ignored, punctuation counted.
#include "KeywordCollation.h"

#include "ByteText.h"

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

} // namespace zanthe
