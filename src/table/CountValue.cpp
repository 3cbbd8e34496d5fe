// How a count cell converts to the number it is sorted by: commas dropped,
// then the platform's 64-bit text-to-integer rule, 0 for anything else.
#include "CountValue.h"

#include "util/TextUtils.h"

#include <limits>
#include <optional>

namespace zanthe {

namespace {

// The text of a count with its commas removed, read without copying.
class DigitCursor {
public:
    explicit DigitCursor(QByteArrayView text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    {
        skipCommas();
    }
    bool atEnd() const { return m_p == m_end; }
    char peek() const { return *m_p; }
    // The character after the current one, commas skipped; 0 at the end.
    char peekNext() const
    {
        const char* q = m_p + 1;
        while (q < m_end && *q == ',')
            ++q;
        return q < m_end ? *q : '\0';
    }
    void advance()
    {
        ++m_p;
        skipCommas();
    }

private:
    void skipCommas()
    {
        while (m_p < m_end && *m_p == ',')
            ++m_p;
    }
    const char* m_p;
    const char* m_end;
};

// The standard text-to-integer conversion, widened to 64 bits.
std::optional<qint64> toInt64(DigitCursor in)
{
    while (!in.atEnd() && in.peek() == ' ')
        in.advance();
    bool negative = false;
    if (!in.atEnd() && (in.peek() == '+' || in.peek() == '-')) {
        negative = in.peek() == '-';
        in.advance();
    }
    bool hex = false;
    if (!in.atEnd() && (in.peek() == '$' || in.peek() == 'x' || in.peek() == 'X')) {
        hex = true;
        in.advance();
    } else if (!in.atEnd() && in.peek() == '0' && (in.peekNext() == 'x' || in.peekNext() == 'X')) {
        hex = true;
        in.advance();
        in.advance();
    }
    if (in.atEnd())
        return std::nullopt; // no digits at all
    quint64 value = 0;
    if (hex) {
        // A bit pattern: up to 16 significant digits, sign applied after.
        for (; !in.atEnd(); in.advance()) {
            const int d = hexDigitValue(in.peek());
            if (d < 0 || value > (std::numeric_limits<quint64>::max() >> 4))
                return std::nullopt;
            value = (value << 4) | static_cast<quint64>(d);
        }
        return static_cast<qint64>(negative ? 0 - value : value);
    }
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; !in.atEnd(); in.advance()) {
        const char c = in.peek();
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto d = static_cast<quint64>(c - '0');
        if (value > (limit - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return static_cast<qint64>(negative ? 0 - value : value);
}

} // namespace

qint64 countValue(QByteArrayView text)
{
    return toInt64(DigitCursor(text)).value_or(0);
}

int compareNumbers(QByteArrayView a, QByteArrayView b)
{
    const qint64 x = countValue(a);
    const qint64 y = countValue(b);
    return (x > y) - (x < y);
}

} // namespace zanthe
