// The keyword sort: byte keys sorted four bytes at a time, in runs merged
// under the collation itself.
#include "KeywordOrder.h"

#include "ByteKeyOrder.h"
#include "TableJob.h"

#include <algorithm>
#include <array>

namespace zanthe {

namespace {

// A keyword sort builds one byte key per keyword and sorts the keys as
// bytes; the collation itself only merges the sorted runs. Keys come in two
// kinds that cannot be compared with each other, hence the runs:
//
// - ASCII keywords, in locales that weigh each ASCII character on its own
//   (no contractions such as Czech "ch"), need no key at all: a character's
//   rank among the ASCII characters, read straight from the table's bytes,
//   is its key byte. That it orders such texts exactly as the collation does
//   is checked for the locale before it is used.
// - Every other keyword gets the collation's own sort key (ICU's), built in
//   batches of bounded size, each batch sorted into a run of its own.
//
// The runs are then merged, the two shortest neighbours first, by the
// collation's comparison. A sort thus needs the order itself, 8 bytes a row
// for the sorting and one batch of keys, whatever the list's languages:
// never a copy of the texts.

// A row's keyword as text, decoded into a buffer kept from call to call;
// asks for the same row twice in a row are free.
class RowText {
public:
    explicit RowText(const RowStore& rows)
        : m_rows(rows)
    {}

    QStringView operator()(int row)
    {
        if (row == m_row)
            return m_text;
        m_row = row;
        const QByteArrayView bytes = m_rows.text(row, 0);
        bool ascii = true;
        for (const char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (!ascii) {
            m_text = keywordText(bytes);
            return m_text;
        }
        m_text.resize(bytes.size());
        QChar* out = m_text.data();
        for (const char c : bytes)
            *out++ = QLatin1Char(c);
        return m_text;
    }

private:
    const RowStore& m_rows;
    int m_row = -1;
    QString m_text;
};

// Ranks of the ASCII characters under the collation: equal for letters
// that differ only in case, none (0) for characters it ignores.
class AsciiRanks {
public:
    explicit AsciiRanks(const KeywordCollation& keywords)
    {
        std::array<char16_t, 0x80> chars;
        for (size_t c = 0; c < chars.size(); ++c)
            chars[c] = char16_t(c);
        const auto one = [](const char16_t& c) { return QStringView(&c, 1); };
        std::stable_sort(chars.begin(), chars.end(), [&](const char16_t& a, const char16_t& b) {
            return keywords.compareText(one(a), one(b)) < 0;
        });
        quint8 next = 0;
        const char16_t* ranked = nullptr; // the last character given a rank
        for (const char16_t& c : chars) {
            const char16_t withA[2] = {c, u'a'};
            if (keywords.compareText(QStringView(withA, 2), u"a") == 0)
                continue; // ignored: no rank
            if (!ranked || keywords.compareText(one(*ranked), one(c)) != 0)
                ++next;
            m_rank[c] = next;
            ranked = &c;
        }
        m_usable = ranksSuffice(keywords);
    }

    // Whether rank keys order the text as the collation does among others
    // that they cover.
    bool covers(QByteArrayView text) const
    {
        if (!m_usable)
            return false;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || m_rank[byte] == 0)
                return false;
        }
        return true;
    }

    // The collation's answer for two texts, when their bytes settle it: the
    // first character where they differ is ASCII with a rank in both, after
    // a start of ranked ASCII characters alike, and no byte beyond ASCII
    // follows it closely enough to combine with it (a combining accent, a
    // contraction). 0 when they do not settle it: the collation must be
    // asked. Most comparisons of a merge end here, without decoding a text.
    int quickCompare(QByteArrayView a, QByteArrayView b) const
    {
        if (!m_usable)
            return 0;
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            const auto ca = static_cast<unsigned char>(a[i]);
            const auto cb = static_cast<unsigned char>(b[i]);
            if (ca >= 0x80 || cb >= 0x80)
                return 0;
            const quint8 ra = m_rank[ca], rb = m_rank[cb];
            if (ra == 0 || rb == 0)
                return 0;
            if (ra == rb)
                continue;
            for (const QByteArrayView text : {a, b})
                for (qsizetype next = i + 1; next < std::min(text.size(), i + 3); ++next)
                    if (static_cast<unsigned char>(text[next]) >= 0x80)
                        return 0;
            return ra < rb ? -1 : 1;
        }
        return 0;
    }

    quint32 chunk(QByteArrayView text, size_t depth) const
    {
        quint32 chunk = 0;
        const auto size = size_t(text.size());
        for (size_t i = depth; i < depth + 4; ++i)
            chunk = chunk << 8 |
                    (i < size ? m_rank[static_cast<unsigned char>(text[qsizetype(i)])] : 0u);
        return chunk;
    }

private:
    // True when the collation weighs each ranked character on its own, none
    // contracting with another (Czech "ch", Danish "aa") nor weighed apart
    // at a later level: every text of one and two ranked characters is put
    // in rank order, and each neighbour pair must agree with the collation.
    // A contraction or a difference left to a later level shows there (the
    // locales with contractions of three letters all have some of two).
    bool ranksSuffice(const KeywordCollation& keywords) const
    {
        struct Sample {
            quint32 key;
            char16_t text[2];
            qsizetype size;
        };
        std::vector<Sample> samples;
        for (char16_t a = 0; a < 0x80; ++a) {
            if (m_rank[a] == 0)
                continue;
            samples.push_back({quint32(m_rank[a]) << 8, {a, 0}, 1});
            for (char16_t b = 0; b < 0x80; ++b)
                if (m_rank[b] != 0)
                    samples.push_back({quint32(m_rank[a]) << 8 | m_rank[b], {a, b}, 2});
        }
        std::sort(samples.begin(), samples.end(),
                  [](const Sample& x, const Sample& y) { return x.key < y.key; });
        for (size_t i = 1; i < samples.size(); ++i) {
            const Sample& x = samples[i - 1];
            const Sample& y = samples[i];
            const int expected = x.key < y.key ? -1 : 0;
            if (keywords.compareText(QStringView(x.text, x.size), QStringView(y.text, y.size)) !=
                expected)
                return false;
        }
        return true;
    }

    std::array<quint8, 0x80> m_rank{};
    bool m_usable = false;
};

// The keys of the rows the ranks cover: their bytes as ranks.
struct RankKeys {
    const RowStore& rows;
    const AsciiRanks& ranks;
    quint32 chunkAt(int row, size_t depth) const { return ranks.chunk(rows.text(row, 0), depth); }
    const void* address(int row) const { return rows.text(row, 0).data(); }
};

// Keys one after another in one buffer, key i at [starts[i], starts[i + 1]).
struct ArenaKeys {
    const std::vector<quint8>& bytes;
    const std::vector<quint32>& starts;
    quint32 chunkAt(int i, size_t depth) const
    {
        const size_t from = starts[size_t(i)] + depth;
        const size_t to = starts[size_t(i) + 1];
        quint32 chunk = 0;
        for (size_t at = from; at < from + 4; ++at)
            chunk = chunk << 8 | (at < to ? bytes[at] : 0u);
        return chunk;
    }
    const void* address(int i) const { return bytes.data() + starts[size_t(i)]; }
};

// A stretch of the order already sorted.
struct Run {
    size_t begin;
    size_t end;
};

// Sorts the rows in [begin, end) of the order, in ascending row order as
// they come, in batches, each into a run of its own.
void sortInBatches(const RowStore& rows, std::vector<int>& order, size_t begin, size_t end,
                   bool ascending, const KeywordCollation& keywords, size_t budget,
                   std::vector<Run>& runs, JobControl* control)
{
    if (begin == end)
        return;
    const KeywordSortKeys sortKeys(keywords);
    RowText text(rows);
    std::vector<int> batchRows;
    std::vector<quint32> starts;
    if (sortKeys.isValid()) {
        // Room for the whole batch at once: growing would hold the old and
        // the new buffer together. Pages never written cost nothing.
        std::vector<quint8> keys;
        keys.reserve(budget + (size_t(64) << 10));
        for (size_t at = begin; at < end;) {
            if (control && control->stopRequested())
                return;
            keys.clear();
            starts.assign(1, 0);
            batchRows.clear();
            size_t batchEnd = at;
            for (; batchEnd < end && keys.size() < budget; ++batchEnd) {
                sortKeys.appendKey(text(order[batchEnd]), keys);
                starts.push_back(quint32(keys.size()));
                batchRows.push_back(order[batchEnd]);
            }
            // Positions within the batch stand for the rows while sorting;
            // they rise with the rows, so ties still fall to the row.
            for (size_t i = at; i < batchEnd; ++i)
                order[i] = int(i - at);
            sortByKeyChunks(order.data() + at, order.data() + batchEnd, ascending,
                            ArenaKeys{keys, starts}, control);
            for (size_t i = at; i < batchEnd; ++i)
                order[i] = batchRows[size_t(order[i])];
            runs.push_back({at, batchEnd});
            at = batchEnd;
            if (control) // the rows' share of the whole sort's steps (keywordOrder)
                control->setProgress(control->total() / 3 + qint64(at), control->total());
        }
        return;
    }
    // No sort keys (the C locale, no ICU): texts decoded a batch at a time
    // and sorted by comparison.
    std::vector<char16_t> texts;
    texts.reserve(budget / sizeof(char16_t) + (size_t(64) << 10));
    for (size_t at = begin; at < end;) {
        if (control && control->stopRequested())
            return;
        texts.clear();
        starts.assign(1, 0);
        batchRows.clear();
        size_t batchEnd = at;
        for (; batchEnd < end && texts.size() * sizeof(char16_t) < budget; ++batchEnd) {
            const QStringView t = text(order[batchEnd]);
            texts.insert(texts.end(), t.utf16(), t.utf16() + t.size());
            starts.push_back(quint32(texts.size()));
            batchRows.push_back(order[batchEnd]);
        }
        const auto textOf = [&](int local) {
            const size_t from = starts[size_t(local)];
            return QStringView(texts.data() + from, qsizetype(starts[size_t(local) + 1] - from));
        };
        for (size_t i = at; i < batchEnd; ++i)
            order[i] = int(i - at);
        std::stable_sort(order.begin() + qsizetype(at), order.begin() + qsizetype(batchEnd),
                         [&](int a, int b) {
                             const int c = keywords.compareText(textOf(a), textOf(b));
                             return ascending ? c < 0 : c > 0;
                         });
        for (size_t i = at; i < batchEnd; ++i)
            order[i] = batchRows[size_t(order[i])];
        runs.push_back({at, batchEnd});
        at = batchEnd;
    }
}

// Merges the runs, which lie side by side and cover the order, into one,
// by the collation; ties by row. The two shortest neighbours go first, and
// only the shorter of two runs is set aside while they merge.
void mergeRuns(const RowStore& rows, std::vector<int>& order, std::vector<Run> runs, bool ascending,
               const KeywordCollation& keywords, const AsciiRanks& ranks, JobControl* control)
{
    RowText leftText(rows), rightText(rows);
    // Whether row `a` of the left run goes before row `b` of the right one.
    const auto leftFirst = [&](int a, int b) {
        int c = ranks.quickCompare(rows.text(a, 0), rows.text(b, 0));
        if (c == 0)
            c = keywords.compareText(leftText(a), rightText(b));
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return a < b;
    };
    // The rows a few steps ahead are asked for early: in sorted order each
    // text is somewhere else in memory.
    constexpr size_t Ahead = 8;
    const auto prefetch = [&](int row) { __builtin_prefetch(rows.text(row, 0).data()); };
    std::vector<int> aside;
    const auto n = qint64(order.size());
    const auto merges = qint64(runs.size()) - 1;
    qint64 merged = 0;
    // Now and then within a merge: whether to stop, and how far it got.
    const auto goOn = [&](size_t done, size_t of) {
        if (!control)
            return true;
        control->setProgress(2 * n + (merged * n + qint64(done) * n / qint64(of)) / merges, 3 * n);
        return !control->stopRequested();
    };
    constexpr size_t CheckEvery = size_t(1) << 16;
    while (runs.size() > 1) {
        size_t pick = 0;
        for (size_t r = 1; r + 1 < runs.size(); ++r)
            if (runs[r + 1].end - runs[r].begin < runs[pick + 1].end - runs[pick].begin)
                pick = r;
        const size_t a = runs[pick].begin, b = runs[pick].end, c = runs[pick + 1].end;
        int* const data = order.data();
        if (b - a <= c - b) {
            aside.assign(data + a, data + b);
            size_t i = 0, j = b, out = a;
            while (i < aside.size() && j < c) {
                if ((out & (CheckEvery - 1)) == 0 && !goOn(out - a, c - a))
                    return;
                prefetch(aside[std::min(i + Ahead, aside.size() - 1)]);
                prefetch(data[std::min(j + Ahead, c - 1)]);
                data[out++] = leftFirst(aside[i], data[j]) ? aside[i++] : data[j++];
            }
            std::copy(aside.begin() + qsizetype(i), aside.end(), data + out);
        } else {
            aside.assign(data + b, data + c);
            size_t i = b, j = aside.size(), out = c;
            while (i > a && j > 0) {
                if ((out & (CheckEvery - 1)) == 0 && !goOn(c - out, c - a))
                    return;
                prefetch(data[std::max(i, a + Ahead) - Ahead]);
                prefetch(aside[std::max(j, Ahead) - Ahead]);
                data[--out] = leftFirst(data[i - 1], aside[j - 1]) ? aside[--j] : data[--i];
            }
            std::copy(aside.begin(), aside.begin() + qsizetype(j), data + a);
        }
        runs[pick].end = c;
        runs.erase(runs.begin() + qsizetype(pick) + 1);
        ++merged;
    }
}

} // namespace

std::vector<int> keywordOrder(const RowStore& rows, bool ascending,
                              const KeywordCollation& keywords, size_t batchBytes,
                              JobControl* control)
{
    // Keys (or texts, without keys) held at once: 4 bytes a row, at least
    // 4 MiB, at most 1 GiB (32-bit offsets). More rows than that makes more
    // runs, not more memory.
    if (batchBytes == 0)
        batchBytes = std::clamp(size_t(4) * size_t(rows.size()), size_t(4) << 20, size_t(1) << 30);
    const int n = rows.size();
    const AsciiRanks ranks(keywords);
    // Rows the ranks cover last, rows that need keys first: each part in
    // ascending row order.
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (!ranks.covers(rows.text(i, 0)))
            order.push_back(i);
    const size_t keyed = order.size();
    for (int i = 0; i < n; ++i)
        if (ranks.covers(rows.text(i, 0)))
            order.push_back(i);
    const auto stopped = [control] { return control && control->stopRequested(); };
    if (control)
        control->setProgress(n, 3 * qint64(n));

    std::vector<Run> runs;
    sortInBatches(rows, order, 0, keyed, ascending, keywords, batchBytes, runs, control);
    if (keyed < order.size() && !stopped()) {
        sortByKeyChunks(order.data() + keyed, order.data() + order.size(), ascending,
                        RankKeys{rows, ranks}, control);
        runs.push_back({keyed, order.size()});
    }
    if (control)
        control->setProgress(2 * qint64(n), 3 * qint64(n));
    if (!stopped())
        mergeRuns(rows, order, std::move(runs), ascending, keywords, ranks, control);
    if (stopped())
        return {};
    return order;
}

} // namespace zanthe
