// The skin decoder on any file: a skin is a non-empty style sheet of at most
// 16 MiB or an error, never a crash or a huge allocation; a packed skin that
// qUncompress can unpack reads the same as its unpacked text.
#include "FuzzSupport.h"

#include "outside/BrandingConfig.h"

#include <QtEndian>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// The qCompress shape: a length, then a deflate zlib header that passes its check.
bool looksPacked(const QByteArray& bytes)
{
    if (bytes.size() < 6)
        return false;
    const auto cmf = quint8(bytes.at(4));
    const auto flg = quint8(bytes.at(5));
    return (cmf & 0x0F) == 8 && ((cmf << 8) | flg) % 31 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const SkinReadResult skin = decodeSkin(bytes);
    if (skin.ok()) {
        FUZZ_CHECK(!skin.styleSheet.trimmed().isEmpty());
        FUZZ_CHECK(skin.styleSheet.size() <= MaxSkinBytes);
        FUZZ_CHECK(!skin.styleSheet.contains(QChar(0)));
    } else {
        FUZZ_CHECK(skin.styleSheet.isEmpty());
    }

    // Compared with Qt's own unpacking where that is safe to call: a claimed
    // length within the limit (an input this small cannot unpack much past it).
    if (looksPacked(bytes) && qFromBigEndian<quint32>(bytes.constData()) <= quint32(MaxSkinBytes)) {
        const QByteArray unpacked = qUncompress(bytes);
        // Text that looks packed once more would be unpacked again as a file.
        if (!unpacked.isEmpty() && !looksPacked(unpacked)) {
            const SkinReadResult plain = decodeSkin(unpacked);
            FUZZ_CHECK(skin.ok() == plain.ok() && skin.styleSheet == plain.styleSheet);
        }
    }
    return 0;
}
