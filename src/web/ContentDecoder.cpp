/*
 * Undoes a chain of content codings as body bytes arrive, with one Stage per coding, each owning
 * its decoder and one 64 KiB output block. addCodings turns header values into stages held in
 * decoding order. write hands each arriving piece to feed, which runs it through stage 0 and
 * recursively passes every filled block to the next stage; the last stage's output reaches the
 * sink. An error or a refusal is kept and makes every later feed fail until reset. complete tells
 * from the stages' ended flags whether all streams finished.
 */
#include "ContentDecoder.h"

#include <QCoreApplication>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

namespace zanthe {

namespace {

enum class Coding { Gzip, Deflate, Brotli, Zstd };

// Decoded bytes are handed on in blocks of this size.
constexpr size_t BlockSize = 64 * 1024;
// The largest zstd window an HTTP answer may need (RFC 9659): a server
// cannot make a page cost more memory than that.
constexpr int ZstdWindowLogMax = 23;

} // namespace

struct ContentDecoder::Stage {
    explicit Stage(Coding c)
        : coding(c)
        , block(new char[BlockSize])
    {
        if (coding == Coding::Brotli) {
            brotli = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
        } else if (coding == Coding::Zstd) {
            zstd = ZSTD_createDStream();
            if (zstd)
                ZSTD_DCtx_setParameter(zstd, ZSTD_d_windowLogMax, ZstdWindowLogMax);
        } else {
            // gzip alone for gzip; deflate is the zlib format, or a bare
            // deflate stream from servers that read the standard loosely.
            zlibReady = inflateInit2(&zlib, coding == Coding::Gzip ? 15 + 16 : 15) == Z_OK;
        }
    }
    ~Stage()
    {
        if (zlibReady)
            inflateEnd(&zlib);
        if (brotli)
            BrotliDecoderDestroyInstance(brotli);
        if (zstd)
            ZSTD_freeDStream(zstd);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // True when the decoder for this stage's coding was created; for gzip and deflate, when
    // inflateInit2 returned Z_OK.
    bool ready() const { return zlibReady || brotli || zstd; }

    Coding coding;
    std::unique_ptr<char[]> block;
    z_stream zlib{};
    bool zlibReady = false;
    bool bareDeflate = false; // deflate without the zlib wrapper
    BrotliDecoderState* brotli = nullptr;
    ZSTD_DStream* zstd = nullptr;
    // Set when this coding's stream reached its end; for zstd it goes back to false while a
    // following frame is only partly decoded.
    bool ended = false;
};

ContentDecoder::ContentDecoder() = default;
ContentDecoder::~ContentDecoder() = default;

// Drops every stage with its decoder and clears the error and refusal, so feed works again; the
// sink is set anew by each write.
void ContentDecoder::reset()
{
    m_stages.clear();
    m_started = false;
    m_refused = false;
    m_error.clear();
}

bool ContentDecoder::addCodings(QByteArrayView headerValue)
{
    // Each comma-separated item is trimmed and lowercased, so "GZip , BR" gives gzip then br;
    // empty items and identity add nothing. On a failure, the stages already added for earlier
    // items stay in place.
    for (const QByteArray& item : headerValue.toByteArray().split(',')) {
        const QByteArray name = item.trimmed().toLower();
        Coding coding;
        if (name.isEmpty() || name == "identity")
            continue;
        if (name == "gzip" || name == "x-gzip")
            coding = Coding::Gzip;
        else if (name == "deflate")
            coding = Coding::Deflate;
        else if (name == "br")
            coding = Coding::Brotli;
        else if (name == "zstd")
            coding = Coding::Zstd;
        else {
            m_error = QCoreApplication::translate("zanthe::PageFetcher", "unknown coding \"%1\"")
                          .arg(QString::fromLatin1(name.left(64)));
            return false;
        }
        // Checked before the stage is built: with four stages already held, a fifth coding fails.
        if (m_stages.size() == size_t(MaxCodings)) {
            m_error = QCoreApplication::translate("zanthe::PageFetcher", "more than %1 codings")
                          .arg(MaxCodings);
            return false;
        }
        // The coding applied last is undone first.
        auto stage = std::make_unique<Stage>(coding);
        if (!stage->ready()) {
            m_error = QStringLiteral("out of memory");
            return false;
        }
        // Inserting at the front gives decoding order across items and headers alike: "gzip, br"
        // yields [br, gzip], and so does a "gzip" header followed by a "br" one.
        m_stages.insert(m_stages.begin(), std::move(stage));
    }
    return true;
}

bool ContentDecoder::write(const char* data, qsizetype size, Sink sink, void* context)
{
    // Stored on every call because feed reaches the sink through these members. An empty write
    // does not mark the body as started, so complete() still counts it as an empty page.
    m_sink = sink;
    m_context = context;
    if (size > 0)
        m_started = true;
    return feed(0, data, size_t(size));
}

bool ContentDecoder::complete() const
{
    if (!m_started)
        return true;
    // With no stages at all, a started body is complete at once.
    for (const auto& stage : m_stages)
        if (!stage->ended)
            return false;
    return true;
}

bool ContentDecoder::feed(size_t index, const char* data, size_t size)
{
    // A kept error or refusal is final until reset.
    if (m_refused || !m_error.isEmpty())
        return false;
    // Past the last stage the bytes are fully decoded and go to the sink; a refusal is remembered
    // for every later call.
    if (index == m_stages.size()) {
        if (size > 0 && !m_sink(m_context, data, qsizetype(size)))
            m_refused = true;
        return !m_refused;
    }
    Stage& s = *m_stages[index];
    // Bytes after a stream's end carry nothing of the page.
    if (s.ended || size == 0)
        return true;
    char* const out = s.block.get();
    // An empty block is not passed on, so later stages and the sink only ever see output.
    const auto handOn = [&](size_t produced) {
        return produced == 0 || feed(index + 1, out, produced);
    };

    switch (s.coding) {
    case Coding::Gzip:
    case Coding::Deflate: {
        // Read before this call's input is set, so only the very first piece of the body can
        // trigger the bare-deflate retry.
        const bool atStart = s.zlib.total_in == 0;
        s.zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s.zlib.avail_in = uInt(size);
        for (;;) {
            s.zlib.next_out = reinterpret_cast<Bytef*>(out);
            s.zlib.avail_out = uInt(BlockSize);
            const int r = inflate(&s.zlib, Z_NO_FLUSH);
            // When the first bytes fail as the zlib format before any output, the stream restarts
            // with windowBits -15 (no wrapper) on the same input; bareDeflate keeps this from
            // happening twice.
            if (r == Z_DATA_ERROR && s.coding == Coding::Deflate && !s.bareDeflate && atStart &&
                s.zlib.total_out == 0) {
                // Not the zlib format: a bare deflate stream, from the start.
                s.bareDeflate = true;
                inflateReset2(&s.zlib, -15);
                s.zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
                s.zlib.avail_in = uInt(size);
                continue;
            }
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                m_error = QString::fromLatin1(s.zlib.msg ? s.zlib.msg : "invalid data");
                return false;
            }
            const size_t produced = BlockSize - s.zlib.avail_out;
            if (r == Z_STREAM_END)
                s.ended = true;
            if (!handOn(produced))
                return false;
            // Stops when the stream ended (later bytes are dropped), when all input was used and
            // the block had room left, or when inflate could make no progress. A full block means
            // inflate may still hold output, so the loop runs again.
            if (s.ended || (s.zlib.avail_in == 0 && s.zlib.avail_out != 0) || r == Z_BUF_ERROR)
                return true;
        }
    }
    case Coding::Brotli: {
        size_t availIn = size;
        const uint8_t* nextIn = reinterpret_cast<const uint8_t*>(data);
        for (;;) {
            size_t availOut = BlockSize;
            uint8_t* nextOut = reinterpret_cast<uint8_t*>(out);
            const BrotliDecoderResult r = BrotliDecoderDecompressStream(
                s.brotli, &availIn, &nextIn, &availOut, &nextOut, nullptr);
            if (r == BROTLI_DECODER_RESULT_ERROR) {
                m_error = QString::fromLatin1(
                    BrotliDecoderErrorString(BrotliDecoderGetErrorCode(s.brotli)));
                return false;
            }
            if (r == BROTLI_DECODER_RESULT_SUCCESS)
                s.ended = true;
            if (!handOn(BlockSize - availOut))
                return false;
            // Only NEEDS_MORE_OUTPUT means decoded bytes are still waiting. NEEDS_MORE_INPUT and
            // SUCCESS end this call, and after SUCCESS any leftover input is dropped.
            if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
                return true;
        }
    }
    case Coding::Zstd: {
        ZSTD_inBuffer in{data, size, 0};
        for (;;) {
            ZSTD_outBuffer o{out, BlockSize, 0};
            const size_t r = ZSTD_decompressStream(s.zstd, &o, &in);
            if (ZSTD_isError(r)) {
                m_error = QString::fromLatin1(ZSTD_getErrorName(r));
                return false;
            }
            // 0: a frame is whole and handed on; another may follow.
            s.ended = r == 0;
            if (!handOn(o.pos))
                return false;
            // A full block may leave output inside zstd even when all input was read, so only a
            // block with room left ends the loop.
            if (in.pos == in.size && o.pos < o.size)
                return true;
        }
    }
    }
    return true;
}

} // namespace zanthe
