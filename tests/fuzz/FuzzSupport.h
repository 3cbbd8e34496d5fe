#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

// A broken property is a crash, so that libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace zanthe::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A string of at most maxLength bytes from the front of the input; a
// backslash followed by anything but a backslash ends it (so seed files can
// be written by hand: "marker\ rest").
inline QByteArray takeBytes(FuzzedDataProvider& input, size_t maxLength)
{
    const std::string s = input.ConsumeRandomLengthString(maxLength);
    return QByteArray(s.data(), qsizetype(s.size()));
}

inline QByteArray restOf(FuzzedDataProvider& input)
{
    const std::string s = input.ConsumeRemainingBytesAsString();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// ASCII upper case of a-z only, as the page searches fold.
inline QByteArray foldAscii(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The literal rule: replace the first occurrence, then search again from the
// start until none is left. Only for replacements that make the text shorter
// or remove an occurrence, so it ends.
inline QByteArray naiveReplaceAll(QByteArray text, const QByteArray& pattern,
                                  const QByteArray& replacement)
{
    if (pattern.isEmpty())
        return text;
    if (replacement.contains(pattern))
        return text.replace(pattern, replacement);
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern))
        text.replace(at, pattern.size(), replacement);
    return text;
}

} // namespace zanthe::fuzz
