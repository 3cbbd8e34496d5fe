#pragma once

#include <QByteArrayView>
#include <QCollator>
#include <QLocale>

namespace zanthe {

// Keyword order: the user's locale, letter case ignored.
class KeywordCollation final {
public:
    explicit KeywordCollation(const QLocale& locale = QLocale());

    int compare(QByteArrayView a, QByteArrayView b) const;
    int compareText(QStringView a, QStringView b) const;

    const QCollator& collator() const { return m_collator; }

private:
    QCollator m_collator;
};

// A keyword as text: mostly ASCII, which needs no decoder.
QString keywordText(QByteArrayView keyword);

} // namespace zanthe
