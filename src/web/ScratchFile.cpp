#include "ScratchFile.h"

#include "util/Secrets.h"
#include "util/TextLines.h"
#include "web/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace zanthe {

namespace {

QByteArray quoted(const QString& path)
{
    return '"' + QDir::toNativeSeparators(path).toUtf8() + '"';
}

// A status sentence (or a part of one) in the user's language, its
// arguments filled in at once (a path's own "%2" stays as it is), as status
// bytes.
QString translated(const char* text)
{
    return QCoreApplication::translate("zanthe::ScratchFile", text);
}
QByteArray said(const char* text)
{
    return translated(text).toUtf8();
}
QByteArray said(const char* text, const QByteArray& first)
{
    return translated(text).arg(QString::fromUtf8(first)).toUtf8();
}
QByteArray said(const char* text, const QByteArray& first, const QString& second)
{
    return translated(text).arg(QString::fromUtf8(first), second).toUtf8();
}

// Written straight through: a full disk shows at the write that hits it, and
// no page is copied into a buffer on its way to the disk.
class DirectTemporaryFile final : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool openDirect() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

} // namespace

// Writes the body to the file and builds its page text on the way while
// that stays small.
class PageTextWriter final : public QIODevice {
public:
    // A results page is far below this; larger bodies are read back.
    static constexpr qsizetype TextLimit = 1024 * 1024;

    explicit PageTextWriter(QFileDevice* file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool textKept() const { return m_keeping; }
    void reuse(QByteArray text)
    {
        if (ScratchFile::worthReusing(text))
            m_text.reuse(std::move(text));
    }
    QByteArray takeText()
    {
        m_keeping = false;
        return m_text.finish();
    }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = m_file->write(data, size);
        if (n < 0) {
            m_failed = true;
            setErrorString(m_file->errorString());
            return -1;
        }
        if (m_keeping) {
            m_text.append(QByteArrayView(data, n));
            if (m_text.size() > TextLimit) {
                m_keeping = false;
                m_text = PageTextBuilder();
            }
        }
        return n;
    }

private:
    QFileDevice* m_file;
    PageTextBuilder m_text;
    bool m_keeping = true;
    bool m_failed = false;
};

ScratchFile::ScratchFile() = default;
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_writer = std::move(other.m_writer); // before the file it writes to
        m_file = std::move(other.m_file);
        m_name = std::move(other.m_name);
        m_replaces = other.m_replaces;
        m_error = std::move(other.m_error);
    }
    return *this;
}

ScratchFile::~ScratchFile()
{
    close();
}

bool ScratchFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice* ScratchFile::device() const
{
    return m_writer.get();
}

QString ScratchFile::fileName() const
{
    return m_name;
}

bool ScratchFile::worthReusing(const QByteArray& text)
{
    // A large page is read back into memory of its own anyway.
    return text.capacity() <= 2 * PageTextWriter::TextLimit;
}

void ScratchFile::reuseText(QByteArray text)
{
    if (m_writer)
        m_writer->reuse(std::move(text));
}

PageReadBack ScratchFile::pageText(const std::function<bool()>& keepGoing)
{
    if (!m_writer || !m_writer->textKept())
        return readScratchFile(m_name, keepGoing);
    PageReadBack result;
    result.ok = true;
    result.page = m_writer->takeText();
    return result;
}

namespace {

// A server may echo the address it was asked (an error page, say), key
// and all; the copy left for the user to read holds no secret.
bool maskSecrets(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = file.readAll();
    file.close();
    const QByteArray masked = Secrets::masked(page);
    if (masked == page)
        return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(masked) == masked.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

bool ScratchFile::close()
{
    if (!isOpen())
        return true;
    bool done = !m_writer->failed() && m_file->flush();
    m_file->close();
    done = done && m_file->error() == QFileDevice::NoError;
    if (done && m_replaces && Secrets::any())
        done = maskSecrets(*m_file);
    if (done && m_replaces) {
        // Takes the older file's place. Not QSaveFile, and the older file
        // removed first: a file renamed over another is pushed to the disk
        // at once (by QSaveFile, and by ext4 itself), which a scratch copy
        // does not need at every page.
        std::error_code error;
        std::filesystem::remove(QFile::encodeName(m_name).toStdString(), error);
        std::filesystem::rename(QFile::encodeName(m_file->fileName()).toStdString(),
                                QFile::encodeName(m_name).toStdString(), error);
        if (error) {
            m_error = scratchWriteError(m_name, QString::fromLocal8Bit(error.message()));
            m_file->remove();
            return false;
        }
    }
    if (done)
        return true;
    m_error = scratchWriteError(m_name, m_writer->failed() ? m_writer->errorString()
                                                           : m_file->errorString());
    if (m_replaces)
        m_file->remove(); // the older file stays as it was
    return false;
}

void ScratchFile::discard()
{
    if (!isOpen())
        return;
    m_file->close();
    if (m_replaces)
        m_file->remove(); // written beside the file: the file stays as it was
    if (m_writer)
        m_writer->takeText();
}

QByteArray scratchWriteError(const QString& path, const QString& reason)
{
    return said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", "Cannot write the scratch file %1 (%2)."),
                quoted(path), reason);
}

ScratchFile createScratchFile(const QString& programFolder,
                              const std::function<QString()>& cacheFolder)
{
    ScratchFile result;
    QByteArrayList failures;
    const auto tryIn = [&](const QString& folder, bool makeFolder) {
        const QString path = QDir(folder).filePath(ScratchFileName);
        if (makeFolder && !makePrivateFolder(folder)) {
            failures << quoted(path) + " (" +
                            said(QT_TRANSLATE_NOOP("zanthe::ScratchFile",
                                                   "cannot create the folder")) +
                            ")";
            return false;
        }
        // Written beside the file, under a name of this process's own, and
        // renamed over it when whole. A plain file: a temporary file's
        // unnamed start, naming and permissions cost more than the page's
        // own writes.
        static std::atomic<quint64> parts{0};
        const QString part =
            path +
            QStringLiteral(".part%1-%2").arg(QCoreApplication::applicationPid()).arg(++parts);
        auto file = std::make_unique<QFile>(part);
        const auto open = [&] {
            // The user's alone, whatever the umask: a page may show what
            // the user searched for.
            return file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        // One left by a process of the same number that did not end well.
        if (!open() && (!QFile::remove(part) || !open())) {
            failures << quoted(path) + " (" + file->errorString().toUtf8() + ")";
            return false;
        }
        result.m_writer = std::make_unique<PageTextWriter>(file.get());
        result.m_file = std::move(file);
        result.m_name = path;
        result.m_replaces = true;
        return true;
    };
    // Only a folder of the user's own takes the page: in one installed by a
    // package or shared with others, a file planted there would fail every
    // fetch, and the page would be there for others to read.
    if (isUsersOwnFolder(programFolder)) {
        if (tryIn(programFolder, false))
            return result;
    } else {
        failures << quoted(QDir(programFolder).filePath(ScratchFileName)) + " (" +
                        (QFileInfo(programFolder).isDir()
                             ? said(QT_TRANSLATE_NOOP("zanthe::ScratchFile",
                                                      "the folder is not the user's own"))
                             : said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", "no such folder"))) +
                        ")";
    }
    // The cache folder instead.
    const QString cache = cacheFolder();
    if (!cache.isEmpty() && tryIn(cache, true))
        return result;
    result.m_error =
        said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", "Cannot create the scratch file %1."),
             failures.join(said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", " nor "))));
    return result;
}

ScratchFile createScratchFile()
{
    return createScratchFile(programFolder(), [] { return userCacheFolder(); });
}

ScratchFile createTemporaryScratchFile()
{
    ScratchFile result;
    auto file = std::make_unique<DirectTemporaryFile>(QDir::tempPath() +
                                                      QStringLiteral("/keyword-zanthe-XXXXXX"));
    if (!file->openDirect()) {
        result.m_error = said(
            QT_TRANSLATE_NOOP("zanthe::ScratchFile", "Cannot create the scratch file %1 (%2)."),
            quoted(file->fileTemplate()), file->errorString());
        return result;
    }
    result.m_name = file->fileName();
    result.m_writer = std::make_unique<PageTextWriter>(file.get());
    result.m_file = std::move(file);
    return result;
}

PageReadBack readScratchFile(const QString& path, const std::function<bool()>& keepGoing)
{
    PageReadBack result;
    bool stopped = false;
    QFile file(path);
    const auto failed = [&] {
        result.error = said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", "Cannot read %1 (%2)"),
                            quoted(path), file.errorString());
        return result;
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed();
    // Block by block, twice: once to size the page, once to fill it. A
    // whole-file read would hold the raw bytes, and a growing page its old
    // and new copies, next to the page.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    const auto pass = [&](PageTextBuilder& builder) {
        if (!file.seek(0))
            return false;
        for (;;) {
            const qint64 n = file.read(block.data(), block.size());
            if (n <= 0)
                return n == 0;
            builder.append(QByteArrayView(block.constData(), n));
            if (keepGoing && !keepGoing()) {
                stopped = true;
                return false;
            }
        }
    };
    const auto stoppedResult = [&] {
        result.error = said(QT_TRANSLATE_NOOP("zanthe::ScratchFile", "Stopped while %1 was read"),
                            quoted(path));
        return result;
    };
    PageTextBuilder counter(PageTextBuilder::Mode::Count);
    if (!pass(counter))
        return stopped ? stoppedResult() : failed();
    counter.finish();
    PageTextBuilder builder;
    builder.reserve(counter.size());
    if (!pass(builder))
        return stopped ? stoppedResult() : failed();
    result.ok = true;
    result.page = builder.finish();
    return result;
}

} // namespace zanthe
