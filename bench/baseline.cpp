// Plain C++ (and plain Qt for the keyword sort) doing the jobs zanthe-bench
// times, for bench/run to compare against; also writes the deterministic
// keyword lists the runs share.
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void printMemory(const char* label)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    long rss = 0, peak = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            rss = std::atol(line + 6);
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::atol(line + 6);
    }
    std::fclose(status);
    std::fprintf(stderr, "%s rss_kb %ld peak_kb %ld\n", label, rss, peak);
}

std::string readWhole(const char* path)
{
    std::string bytes;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::perror(path);
        std::exit(1);
    }
    std::fclose(f);
    return bytes;
}

// Lines end at CR LF, lone CR or lone LF, as in the program.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(bytes, start, i - start);
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size())
        lines.emplace_back(bytes, start, bytes.size() - start);
    return lines;
}

// 1,000,000 keywords of 2 to 5 words, about 23 bytes each, one in twenty
// with a non-ASCII word, lines ending in CR LF or LF at random.
int generate(const char* out, long rows)
{
    static const char* const syllables[] = {"ka", "lo", "mi",  "ne", "tor", "sa",  "ri",  "gol",
                                            "fe", "bu", "zan", "te", "pa",  "der", "chi", "vo"};
    static const char* const accented[] = {"caf\xc3\xa9",
                                           "na\xc3\xafve",
                                           "\xc3\xbc"
                                           "ber",
                                           "gr\xc3\xb6\xc3\x9f"
                                           "e",
                                           "ni\xc3\xb1o",
                                           "\xc5\x9b"
                                           "wiat"};
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::perror(out);
        return 1;
    }
    std::string line;
    for (long r = 0; r < rows; ++r) {
        line.clear();
        const int words = 2 + int(next() % 4);
        const bool foreign = next() % 20 == 0;
        const int foreignWord = int(next() % std::uint64_t(words));
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                line += ' ';
            if (foreign && w == foreignWord) {
                line += accented[next() % 6];
                continue;
            }
            const int parts = 1 + int(next() % 4);
            for (int p = 0; p < parts; ++p)
                line += syllables[next() % 16];
        }
        line += next() % 2 ? "\r\n" : "\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// Like generate, but about a third of the keywords hold non-ASCII words
// (Latin with accents as German, Spanish and French write it, Cyrillic,
// CJK), now and then capitalised: the list of a user who does not write
// English. Other benchmarks rely on this name and signature.
int generateMixed(const char* out, long rows)
{
    static const char* const syllables[] = {"ka", "lo", "mi",  "ne", "tor", "sa",  "ri",  "gol",
                                            "fe", "bu", "zan", "te", "pa",  "der", "chi", "vo"};
    // Latin with accents: ä ö ü ß é è ê ñ ç á í ó
    static const char* const latin[] = {"\xc3\xa4",    "sch\xc3\xb6", "m\xc3\xbc", "stra\xc3\x9f",
                                        "caf\xc3\xa9", "l\xc3\xa8",   "f\xc3\xaa", "ni\xc3\xb1",
                                        "gar\xc3\xa7", "m\xc3\xa1",   "\xc3\xad",  "c\xc3\xb3",
                                        "ber",         "te",          "na",        "do"};
    // Cyrillic: ка ло ми не тор са ри гол фе бу зан те па дер чи во
    static const char* const cyrillic[] = {
        "\xd0\xba\xd0\xb0", "\xd0\xbb\xd0\xbe",         "\xd0\xbc\xd0\xb8",
        "\xd0\xbd\xd0\xb5", "\xd1\x82\xd0\xbe\xd1\x80", "\xd1\x81\xd0\xb0",
        "\xd1\x80\xd0\xb8", "\xd0\xb3\xd0\xbe\xd0\xbb", "\xd1\x84\xd0\xb5",
        "\xd0\xb1\xd1\x83", "\xd0\xb7\xd0\xb0\xd0\xbd", "\xd1\x82\xd0\xb5",
        "\xd0\xbf\xd0\xb0", "\xd0\xb4\xd0\xb5\xd1\x80", "\xd1\x87\xd0\xb8",
        "\xd0\xb2\xd0\xbe"};
    // Capitals for the first letter of some Cyrillic words: К Л М Н Т С Р Г Ф Б З Т П Д Ч В
    static const char* const cyrillicCapital[] = {"\xd0\x9a", "\xd0\x9b", "\xd0\x9c", "\xd0\x9d",
                                                  "\xd0\xa2", "\xd0\xa1", "\xd0\xa0", "\xd0\x93",
                                                  "\xd0\xa4", "\xd0\x91", "\xd0\x97", "\xd0\xa2",
                                                  "\xd0\x9f", "\xd0\x94", "\xd0\xa7", "\xd0\x92"};
    // CJK: 東 京 日 本 語 中 文 学 校 検 索 キ ー ワ ド ひ
    static const char* const cjk[] = {
        "\xe6\x9d\xb1", "\xe4\xba\xac", "\xe6\x97\xa5", "\xe6\x9c\xac",
        "\xe8\xaa\x9e", "\xe4\xb8\xad", "\xe6\x96\x87", "\xe5\xad\xa6",
        "\xe6\xa0\xa1", "\xe6\xa4\x9c", "\xe7\xb4\xa2", "\xe3\x82\xad",
        "\xe3\x83\xbc", "\xe3\x83\xaf", "\xe3\x83\x89", "\xe3\x81\xb2"};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::perror(out);
        return 1;
    }
    std::string line;
    for (long r = 0; r < rows; ++r) {
        line.clear();
        const int words = 2 + int(next() % 4);
        // 0: ASCII only; 1: Latin with accents; 2: Cyrillic; 3: CJK.
        const int script = next() % 3 != 0 ? 0 : 1 + int(next() % 3);
        const int surelyForeign = int(next() % std::uint64_t(words));
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                line += ' ';
            const bool foreign = script != 0 && (w == surelyForeign || next() % 2 == 0);
            const int parts = 1 + int(next() % 4);
            for (int p = 0; p < parts; ++p) {
                const std::uint64_t pick = next() % 16;
                if (!foreign)
                    line += syllables[pick];
                else if (script == 1)
                    line += latin[pick];
                else if (script == 2)
                    line += p == 0 && next() % 4 == 0
                                ? std::string(cyrillicCapital[pick]) + (cyrillic[pick] + 2)
                                : std::string(cyrillic[pick]);
                else
                    line += cjk[pick];
            }
        }
        if (script == 1 && next() % 4 == 0 && line[0] >= 'a' && line[0] <= 'z')
            line[0] = char(line[0] - 'a' + 'A');
        line += next() % 2 ? "\r\n" : "\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// The plain Qt keyword sort: one QCollatorSortKey per keyword (the
// locale's collator, case ignored, as the program sets it), then
// std::stable_sort of the positions. Times the keys and the sort; reading
// the file and decoding its lines come before the clock starts.
int collatorSort(const char* path, const char* localeName)
{
    const std::vector<std::string> lines = splitLines(readWhole(path));
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const std::string& line : lines)
        texts.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())));
    printMemory("before");
    const auto start = Clock::now();
    QCollator collator{QLocale(QString::fromLatin1(localeName))};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(collator.sortKey(text));
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    const long long ms = millisecondsSince(start);
    printMemory("after");
    std::fprintf(stderr, "locale %s, first %s\n", qPrintable(collator.locale().name()),
                 order.empty() ? "" : qPrintable(texts[size_t(order[0])]));
    std::printf("collator-sort %lld\n", ms);
    return 0;
}

// The same list as GNU sort input: number, keyword, plain Searches count.
int writeTsv(const char* in, const char* out)
{
    const std::vector<std::string> lines = splitLines(readWhole(in));
    FILE* f = std::fopen(out, "wb");
    if (!f)
        return 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::uint64_t h = std::uint64_t(i + 1) * 0x9E3779B97F4A7C15ull;
        std::fprintf(f, "%zu\t%s\t%llu\n", i + 1, lines[i].c_str(),
                     static_cast<unsigned long long>((h >> 40) % 2'000'000));
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 4)
        return generate(argv[2], std::atol(argv[3]));
    if (command == "generate-mixed" && argc == 4)
        return generateMixed(argv[2], std::atol(argv[3]));
    if (command == "collator-sort" && argc == 4)
        return collatorSort(argv[2], argv[3]);
    if (command == "tsv" && argc == 4)
        return writeTsv(argv[2], argv[3]);
    if (command == "read-split" && argc == 3) {
        printMemory("before");
        const auto start = Clock::now();
        std::vector<std::string> lines = splitLines(readWhole(argv[2]));
        const long long ms = millisecondsSince(start);
        printMemory("after");
        std::fprintf(stderr, "rows %zu\n", lines.size());
        std::printf("read-split %lld\n", ms);
        return 0;
    }
    if (command == "durable-write" && argc == 4) {
        // The bytes of an earlier export, written raw and made durable.
        const std::string bytes = readWhole(argv[2]);
        const std::string target = argv[3];
        const std::string temporary = target + ".tmp";
        const auto start = Clock::now();
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
            std::fflush(f) != 0 || fdatasync(fileno(f)) != 0 || std::fclose(f) != 0 ||
            std::rename(temporary.c_str(), target.c_str()) != 0) {
            std::perror(target.c_str());
            return 1;
        }
        std::printf("durable-write %lld\n", millisecondsSince(start));
        return 0;
    }
    if (command == "erase-remove" && argc == 4) {
        // Rows as the old table held them, every row ticked but every K-th.
        struct Row {
            std::string keyword;
            long number;
            bool checked;
        };
        const long k = std::atol(argv[3]);
        std::vector<Row> rows;
        long n = 0;
        for (std::string& line : splitLines(readWhole(argv[2]))) {
            rows.push_back({std::move(line), n + 1, n % k != 0});
            ++n;
        }
        const auto start = Clock::now();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.checked; }),
                   rows.end());
        const long long ms = millisecondsSince(start);
        std::fprintf(stderr, "rows left %zu\n", rows.size());
        std::printf("erase-remove %lld\n", ms);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: zanthe-bench-baseline generate OUT ROWS | generate-mixed OUT ROWS |\n"
                 "       tsv IN OUT | read-split FILE | durable-write IN OUT |\n"
                 "       erase-remove FILE K | collator-sort FILE LOCALE\n");
    return 2;
}
