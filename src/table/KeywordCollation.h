#pragma once

#include <QByteArrayView>
#include <QCollator>
#include <QLocale>

#include <vector>

struct UCollator;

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

// The collation's sort keys: byte strings that, compared as unsigned bytes
// with the shorter first on a common start, rank exactly as compareText
// ranks their texts. No key holds a zero byte; only the empty text has the
// empty key. Made with ICU, which is what QCollator collates with on Linux,
// set up the way QCollator sets it up.
class KeywordSortKeys final {
public:
    explicit KeywordSortKeys(const KeywordCollation& keywords);
    ~KeywordSortKeys();
    KeywordSortKeys(const KeywordSortKeys&) = delete;
    KeywordSortKeys& operator=(const KeywordSortKeys&) = delete;

    // False where no keys can be had (the C locale, a build without ICU, a
    // collator that disagrees with QCollator): texts must be compared.
    bool isValid() const { return m_collator != nullptr; }
    // Appends the key of `text` to `out`; only when isValid().
    void appendKey(QStringView text, std::vector<quint8>& out) const;

private:
    bool agreesWith(const KeywordCollation& keywords) const;

    UCollator* m_collator = nullptr;
};

// A keyword as text: mostly ASCII, which needs no decoder.
QString keywordText(QByteArrayView keyword);

} // namespace zanthe
