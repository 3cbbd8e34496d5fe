#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace zanthe {

// Undoes the content codings of an answer's body (gzip, deflate, br, zstd,
// in any chain of up to MaxCodings) as its bytes arrive, and knows whether
// every coding's stream reached its end: a body cut short inside a coding
// decodes without an error, and only the missing end tells the page is
// incomplete. The decoded bytes go to a sink that may refuse them (the size
// limit, a failed write), which stops the decoding at once.
class ContentDecoder final {
public:
    // Takes the decoded bytes; false stops the decoding.
    using Sink = bool (*)(void* context, const char* data, qsizetype size);
    static constexpr int MaxCodings = 4;

    ContentDecoder();
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Back to no coding, for the next answer.
    void reset();
    // One Content-Encoding header's value ("gzip", "deflate, br", ...);
    // several headers add up. False, with error() naming it, for a coding
    // that is not decoded here or for too many of them.
    bool addCodings(QByteArrayView headerValue);
    // Whether any coding is to be undone.
    bool active() const { return !m_stages.empty(); }

    // Decodes `size` bytes into the sink. False when the bytes are not valid
    // in their coding (error() says why) or the sink refused.
    bool write(const char* data, qsizetype size, Sink sink, void* context);
    // Whether every stream that began reached its end; a body of no bytes
    // at all is an empty page, not a cut one.
    bool complete() const;
    const QString& error() const { return m_error; }

    struct Stage;

private:
    bool feed(size_t index, const char* data, size_t size);

    std::vector<std::unique_ptr<Stage>> m_stages; // in decoding order
    Sink m_sink = nullptr;
    void* m_context = nullptr;
    bool m_started = false;
    bool m_refused = false;
    QString m_error;
};

} // namespace zanthe
