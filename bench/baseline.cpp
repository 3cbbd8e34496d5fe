// Plain C++ doing the jobs zanthe-bench times, for bench/run to compare
// against; also writes the deterministic keyword list the runs share.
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
    std::fprintf(stderr, "usage: zanthe-bench-baseline generate OUT ROWS | tsv IN OUT |\n"
                         "       read-split FILE | durable-write IN OUT | erase-remove FILE K\n");
    return 2;
}
