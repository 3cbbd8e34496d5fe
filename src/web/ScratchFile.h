#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

namespace zanthe {

class PageTextWriter;

inline constexpr const char* ScratchFileName = "test.html";

// The scratch file read back as page text: every line end CR LF, the text
// cut at the first NUL byte. Read in blocks, so memory peaks at the page text
// plus one block, not at file, line list and page together.
struct PageReadBack {
    bool ok = false;
    QByteArray page;
    QByteArray error;
};
// `keepGoing`, when given, is asked after every block (a megabyte) and ends
// the read, failed, when it answers false: a Stop need not wait for the
// whole of a large page.
PageReadBack readScratchFile(const QString& path, const std::function<bool()>& keepGoing = nullptr);

// The file a fetch lands its body in. The body is written beside it and
// takes the file's place, whole, when closed: the file never holds the
// start of one page in front of the rest of an older one, and fetches under
// way side by side never write into each other. Writes go straight to the
// disk, so a full disk shows at the write that hits it. While the body is
// as small as a results page, its page text is built as the bytes arrive,
// so it is never read back nor scanned twice.
class ScratchFile final {
public:
    ScratchFile();
    ScratchFile(ScratchFile&&) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    // Closes the file (see close()).
    ~ScratchFile();

    bool isOpen() const;
    QIODevice* device() const; // where the body goes
    // Where the page is once closed.
    QString fileName() const;
    // Builds the page text into the memory of `text` (the last page's, once
    // its readers are done with it), so that no page needs memory afresh.
    void reuseText(QByteArray text);
    // Whether a page text's memory is worth keeping for reuseText(): a
    // results page's is; a large page's would only sit beside the next.
    static bool worthReusing(const QByteArray& text);
    // The page text of what was written: built as it arrived while the body
    // is small, else read back from the file. Call after close(), once.
    PageReadBack pageText(const std::function<bool()>& keepGoing = nullptr);
    // Why it could not be created (the files tried and the system's
    // reasons), or why a write or the close failed.
    const QByteArray& error() const { return m_error; }
    // Puts what was written in the file's place; false, with error() naming
    // the file and the reason, when a write, the final flush or that failed.
    // Harmless when closed.
    bool close();
    // Drops what was written: the file stays as it was.
    void discard();

private:
    friend ScratchFile createScratchFile(const QString&, const std::function<QString()>&);
    friend ScratchFile createTemporaryScratchFile();
    std::unique_ptr<QFile> m_file; // a QTemporaryFile when not replacing
    std::unique_ptr<PageTextWriter> m_writer;
    QString m_name;
    bool m_replaces = false; // written beside m_name, renamed over it when closed
    QByteArray m_error;
};

// "Cannot write the scratch file "<path>" (<reason>)."
QByteArray scratchWriteError(const QString& path, const QString& reason);

// "test.html" in the program's folder, readable by the user alone; where
// that folder is not the user's own (isUsersOwnFolder) or the file cannot be
// created there, in the user's cache folder instead (made 0700 if missing).
ScratchFile createScratchFile();
// The same with the folders given; the cache folder is asked for only when
// needed, and an empty one is not tried.
ScratchFile createScratchFile(const QString& programFolder,
                              const std::function<QString()>& cacheFolder);
// A file of its own in the system's temporary folder, removed with it: for
// runs that leave no copy for the user.
ScratchFile createTemporaryScratchFile();

} // namespace zanthe
