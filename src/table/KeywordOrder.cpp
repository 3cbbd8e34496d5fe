// The keyword sort: cheap per-character byte keys presort the rows and an
// insertion pass under the real collation mends what they got wrong.
#include "KeywordOrder.h"

#include "ByteKeyOrder.h"
#include "ByteText.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace zanthe {

namespace {

// Keyword sorting presorts cheap byte keys and then lets the collation
// itself have the last word: an insertion pass walks the presorted rows
// with the real comparison and moves any row the presort misplaced. The
// byte keys rank each character on its own, which matches the collation
// for nearly every text; where it does not (accents weighed after the
// letters, contractions such as "ch" in some languages) the pass mends the
// few rows concerned. Only when the presort is far off does the pass give
// up, and the collation's own sort keys are tried the same way, and at the
// last a plain comparison sort. The result is always exactly the
// collation's order.

class KeywordTexts {
public:
    explicit KeywordTexts(const RowStore& rows)
    {
        const int n = rows.size();
        size_t total = 0;
        for (int i = 0; i < n; ++i)
            total += size_t(rows.text(i, 0).size());
        // Decoding never yields more UTF-16 units than there are bytes.
        m_text.resize(total);
        char16_t* out = m_text.data();
        m_start.reserve(size_t(n) + 1);
        m_start.push_back(0);
        for (int r = 0; r < n; ++r) {
            const QByteArrayView k = rows.text(r, 0);
            const auto* bytes = reinterpret_cast<const unsigned char*>(k.data());
            const qsizetype size = k.size();
            unsigned char high = 0;
            for (qsizetype i = 0; i < size; ++i)
                high |= bytes[i];
            if (high < 0x80) {
                for (qsizetype i = 0; i < size; ++i)
                    *out++ = bytes[i];
            } else {
                const QString decoded = toDisplay(k.toByteArray());
                out = std::copy(decoded.utf16(), decoded.utf16() + decoded.size(), out);
            }
            m_start.push_back(size_t(out - m_text.data()));
        }
        m_text.resize(m_start.back());
    }
    size_t size() const { return m_start.size() - 1; }
    size_t totalLength() const { return m_text.size(); }
    QStringView at(size_t i) const
    {
        return QStringView(m_text.data() + m_start[i], qsizetype(m_start[i + 1] - m_start[i]));
    }

private:
    std::vector<char16_t> m_text;
    std::vector<size_t> m_start;
};

// Ranks every character that occurs on its own: equal ranks for letters
// that differ only in case, none (0) for characters the collation ignores.
std::vector<quint16> characterRanks(const KeywordTexts& texts, const KeywordCollation& keywords)
{
    std::vector<quint8> present(0x10000);
    for (size_t i = 0; i < texts.size(); ++i)
        for (const QChar c : texts.at(i))
            present[c.unicode()] = true;
    std::vector<char16_t> chars;
    for (size_t c = 0; c < present.size(); ++c)
        if (present[c])
            chars.push_back(static_cast<char16_t>(c));
    const auto one = [](const char16_t& c) { return QStringView(&c, 1); };
    std::stable_sort(chars.begin(), chars.end(), [&](const char16_t& a, const char16_t& b) {
        return keywords.compareText(one(a), one(b)) < 0;
    });
    std::vector<quint16> rank(0x10000);
    quint16 next = 0;
    const char16_t* ranked = nullptr; // the last character given a rank
    for (const char16_t& c : chars) {
        const char16_t withA[2] = {c, u'a'};
        if (keywords.compareText(QStringView(withA, 2), u"a") == 0)
            continue; // ignored: no rank
        if (!ranked || keywords.compareText(one(*ranked), one(c)) != 0)
            ++next;
        rank[c] = next;
        ranked = &c;
    }
    return rank;
}

ByteKeys characterRankKeys(const KeywordTexts& texts, const std::vector<quint16>& rank)
{
    const bool wide = *std::max_element(rank.begin(), rank.end()) > 0xff;
    ByteKeys keys;
    keys.start.reserve(texts.size() + 1);
    keys.bytes.reserve(texts.totalLength() * (wide ? 2 : 1));
    for (size_t i = 0; i < texts.size(); ++i) {
        for (const QChar c : texts.at(i)) {
            const quint16 r = rank[c.unicode()];
            if (r == 0)
                continue;
            if (wide)
                keys.bytes.push_back(static_cast<quint8>(r >> 8));
            keys.bytes.push_back(static_cast<quint8>(r));
        }
        keys.endKey();
    }
    return keys;
}

// Whether the rank keys alone order texts made of the ranked ASCII
// characters present: true when the collation weighs each of them on its
// own, with no two contracting (Czech "ch", Danish "aa"). Every text of one
// and two such characters is put in rank-key order, and each neighbour pair
// must agree with the collation; a contraction always shows there.
bool asciiRanksSuffice(const std::vector<quint16>& rank, const KeywordCollation& keywords)
{
    std::vector<char16_t> chars;
    for (char16_t c = 0; c < 0x80; ++c)
        if (rank[c] != 0)
            chars.push_back(c);
    std::vector<std::u16string> samples;
    for (const char16_t a : chars) {
        samples.push_back(std::u16string(1, a));
        for (const char16_t b : chars)
            samples.push_back(std::u16string{a, b});
    }
    const auto rankKey = [&](const std::u16string& s) {
        std::u16string key;
        for (const char16_t c : s)
            key.push_back(char16_t(rank[c]));
        return key;
    };
    std::sort(samples.begin(), samples.end(),
              [&](const auto& a, const auto& b) { return rankKey(a) < rankKey(b); });
    for (size_t i = 1; i < samples.size(); ++i) {
        const int expected = rankKey(samples[i - 1]) < rankKey(samples[i]) ? -1 : 0;
        if (keywords.compareText(samples[i - 1], samples[i]) != expected)
            return false;
    }
    return true;
}

// Rows whose keyword is made only of ranked ASCII characters, when the
// rank keys alone order such texts.
std::vector<bool> rankKeysOrder(const KeywordTexts& texts, const std::vector<quint16>& rank,
                                const KeywordCollation& keywords)
{
    std::vector<bool> plain(texts.size(), false);
    if (!asciiRanksSuffice(rank, keywords))
        return plain;
    for (size_t i = 0; i < texts.size(); ++i) {
        bool ok = true;
        for (const QChar c : texts.at(i))
            ok = ok && c.unicode() < 0x80 && rank[c.unicode()] != 0;
        plain[i] = ok;
    }
    return plain;
}

// Insertion pass under the collation (ties by old position). Gives up,
// still holding every position once, after `budget` comparisons. Two rows
// both flagged in `byKeys` are compared by their keys, without the collator.
bool mendOrder(std::vector<int>& order, const KeywordTexts& texts, bool ascending,
               const KeywordCollation& keywords, const ByteKeys* keys = nullptr,
               const std::vector<bool>& byKeys = {})
{
    const auto key = [&](int row) {
        const size_t i = size_t(row);
        return std::basic_string_view<quint8>(keys->bytes.data() + keys->start[i],
                                              keys->start[i + 1] - keys->start[i]);
    };
    const auto goesBefore = [&](int a, int b) {
        const int c = keys && byKeys[size_t(a)] && byKeys[size_t(b)]
                          ? key(a).compare(key(b))
                          : keywords.compareText(texts.at(size_t(a)), texts.at(size_t(b)));
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return a < b;
    };
    const size_t budget = 3 * order.size() + 64;
    size_t comparisons = 0;
    for (size_t i = 1; i < order.size(); ++i) {
        const int row = order[i];
        size_t j = i;
        while (j > 0) {
            if (++comparisons > budget) {
                order[j] = row;
                return false;
            }
            if (!goesBefore(row, order[j - 1]))
                break;
            order[j] = order[j - 1];
            --j;
        }
        order[j] = row;
    }
    return true;
}

} // namespace

std::vector<int> keywordOrder(const RowStore& rows, bool ascending,
                              const KeywordCollation& keywords)
{
    const KeywordTexts texts(rows);
    const size_t n = texts.size();

    const std::vector<quint16> rank = characterRanks(texts, keywords);
    std::vector<int> order;
    {
        const ByteKeys keys = characterRankKeys(texts, rank);
        order = orderOfByteKeys(keys, ascending);
        if (mendOrder(order, texts, ascending, keywords, &keys,
                      rankKeysOrder(texts, rank, keywords)))
            return order;
    }

    const QCollator& collator = keywords.collator();
    if (collator.locale().language() == QLocale::C) {
        // Code-point order without case; Qt's C-locale sort keys would keep
        // case, so the text is folded here.
        ByteKeys keys;
        for (size_t i = 0; i < n; ++i) {
            const QByteArray folded = texts.at(i).toString().toCaseFolded().toUtf8();
            keys.bytes.insert(keys.bytes.end(), folded.begin(), folded.end());
            keys.endKey();
        }
        order = orderOfByteKeys(keys, ascending);
    } else {
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(n);
        for (size_t i = 0; i < n; ++i)
            sortKeys.push_back(collator.sortKey(texts.at(i).toString()));
        for (size_t i = 0; i < n; ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = sortKeys[size_t(a)].compare(sortKeys[size_t(b)]);
            return ascending ? c < 0 : c > 0;
        });
    }
    if (mendOrder(order, texts, ascending, keywords))
        return order;

    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keywords.compareText(texts.at(size_t(a)), texts.at(size_t(b)));
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

} // namespace zanthe
