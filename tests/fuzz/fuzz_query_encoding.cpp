// The query-value encoder: only unreserved bytes, "+" and upper-case %XX come
// out, and decoding gives back exactly the bytes that went in. Every single
// byte is checked once at start, whatever the corpus holds.
#include "FuzzSupport.h"

#include "web/QueryEncoding.h"

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // lower case is not what the encoder writes
}

// Form decoding, strict: anything the encoder would never write fails.
bool decode(const QByteArray& encoded, QByteArray& out)
{
    out.clear();
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= encoded.size())
                return false;
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0)
                return false;
            const char byte = char(high * 16 + low);
            if (unreserved(byte) || byte == ' ')
                return false; // these are never escaped
            out += byte;
            i += 2;
        } else if (unreserved(c)) {
            out += c;
        } else {
            return false;
        }
    }
    return true;
}

void checkRoundTrip(const QByteArray& value)
{
    const QByteArray encoded = encodeQueryValue(value);
    QByteArray decoded;
    FUZZ_CHECK(decode(encoded, decoded));
    FUZZ_CHECK(decoded == value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (int byte = 0; byte < 256; ++byte)
        checkRoundTrip(QByteArray(1, char(byte)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkRoundTrip(bytesOf(data, size));
    return 0;
}
