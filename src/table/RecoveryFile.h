#pragma once

#include "KeywordTableModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QIODevice;
class QLockFile;
class QThread;

namespace zanthe {

// The recovery copy: every row of a table with unsaved changes, kept so that
// a crash or a power cut costs nothing. It is two files.
//
// The base (recovery.kzr) states its row count and each field's length, and
// ends with a checksum of everything before it, so a base cut short or
// damaged is told apart from a good one:
//
//   KEYWORD ZANTHE RECOVERY 3\n
//   engines E\n, then E lines, each an engine's name   the count columns
//   "main L\n", L bytes, "\n"   the main keyword (left out when empty)
//   rows N\n
//   per row: "C L0 L1 ... LT\n", then the fields' bytes back to back (C:
//            check mark 0/1; L0: the number's length; L1..LT: the T = 2 + E
//            texts' lengths: Keyword, Searches, the engines), then "\n"
//   links M\n                         rows' result links, per row and text
//   M times: "P K L\n", L bytes, "\n"  (P: position, K: text, the addresses
//                                     joined by blanks: joinLinks)
//   end SHA256-HEX\n
//
// Version 2 (KEYWORD ZANTHE RECOVERY 2) has no links lines; version 1 (1)
// neither, nor engines lines: it always holds the three built-in engines
// (Google, Yahoo, Msn). Both are read as such, and the next base written
// is version 3.
//
// The change log (recovery.kzj) holds what changed since that base, so a
// tick, a cell or a sort costs a few bytes instead of a new base:
//
//   KEYWORD ZANTHE CHANGES 1 <the base's SHA256-HEX> <CHECK>\n
//   per batch: "batch L N\n", L bytes of N changes, "end SHA256-HEX\n"
//
// CHECK: the first 16 hex digits of the SHA-256 of the text before its space, so a
// line damaged in the base's name is told from one naming another base.
// (Logs written before it have neither CHECK nor N: one change a batch.)
// A change log that names another base is left over from before that base
// was written and is ignored. A batch cut short at the end of the file is
// one a kill interrupted: it is ignored, and with it at most the last
// moment's changes. Other damage keeps the base and the whole batches
// before it, and counts the changes that could not be read; a whole batch
// that does not fit its rows refuses the copy.
//
// Changes, one after another inside a batch (P: position from 0; V: 0/1):
//   "a N\n" and N rows as in the base   rows appended
//   "t P K L\n", L bytes, "\n"          text K (0 Keyword, 1 Searches, 2.. engines) written
//   "c P L\n", L bytes, "\n"            number (caption) written
//   "l P K L\n", L bytes, "\n"          result links of text K written (joinLinks)
//   "k V N\n" and N lines "FIRST LAST\n" check marks set on these row ranges
//   "K V\n"                             every check mark set
//   "x\n"                               the checked rows deleted
//   "r N\n" and N lines "FIRST LAST\n"  these row ranges deleted (ascending)
//   "s COLUMN V\n"                      sorted by COLUMN, ascending when V=1
//   "m L\n", L bytes, "\n"             the main keyword set
struct RecoveryWriteResult {
    bool ok = false;
    QString error;
};

struct RecoveryRead {
    bool ok = false;
    RowStore rows;          // in the table's own form, ready to be moved in
    ColumnSet columns;      // the rows' columns, as the copy names them
    QByteArray mainKeyword; // the research the rows belong to
    QString error;          // why the copy cannot be used, when !ok
    // Changes in a damaged change log that could not be read: the rows are
    // as the changes before them left them.
    qsizetype unreadChanges = 0;
};

QByteArray recoveryBytes(const RowStore& rows, const ColumnSet& columns = {});
QByteArray recoveryBytes(const std::vector<KeywordRow>& rows, const ColumnSet& columns = {});
// Writes the base for these rows to `device` in pieces (a table's worth of
// memory is never needed twice); the checksum, which names the base in its
// change log, is put in `id`.
RecoveryWriteResult writeRecoveryBase(QIODevice* device, const RowStore& rows,
                                      const ColumnSet& columns, const QByteArray& mainKeyword,
                                      QByteArray* id);
// The base alone. (RecoveryStore::read reads the files themselves, a piece
// at a time, so a restore holds the rows and never the files' bytes.)
RecoveryRead readRecovery(const QByteArray& bytes);
// The base with its change log replayed (an empty log: the base alone).
RecoveryRead readRecovery(const QByteArray& base, const QByteArray& changeLog);

// Builds the changes of one batch (formats above).
class RecoveryChanges final {
public:
    bool isEmpty() const { return m_bytes.isEmpty(); }
    qsizetype size() const { return m_bytes.size(); }
    // How many changes the bytes hold.
    qsizetype count() const { return m_count; }
    const QByteArray& bytes() const { return m_bytes; }
    void clear()
    {
        m_bytes.clear();
        m_count = 0;
    }

    void rowsAppended(const RowStore& rows, int first);
    void textWritten(int position, int textIndex, QByteArrayView text);
    void captionWritten(int position, QByteArrayView caption);
    void linksWritten(int position, int textIndex, QByteArrayView links);
    void checksSet(const std::vector<int>& positions, bool checked);
    void allChecksSet(bool checked);
    void checkedRowsRemoved();
    void rowsRemoved(const std::vector<int>& positions);
    void sorted(int column, bool ascending);
    void mainKeywordSet(QByteArrayView keyword);

    // How many bytes checksSet or rowsRemoved would write for these
    // positions (the number of ranges they form, times a line).
    static qsizetype rangeCount(const std::vector<int>& positions);

private:
    void ranges(const std::vector<int>& positions);
    QByteArray m_bytes;
    qsizetype m_count = 0;
};

// The recovery copy of one running program in one folder. Only the running
// copy of the program that holds the folder's lock reads or writes it.
// One thread at a time uses a store: the one that made it, until that one
// hands it to another (the journal's writing thread). Every call that
// touches the files checks this in debug builds; the paths and hasCopy()
// may be asked from anywhere. The folder is its owner's alone (0700), and
// so are the copy, its change log and its lock (0600).
class RecoveryStore final {
public:
    explicit RecoveryStore(const QString& folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Makes the folder and takes its lock. False (with error()) when another
    // running program holds it or the folder cannot be used.
    bool open();
    // From now on only `thread` uses the store; called from the one using
    // it now.
    void handTo(QThread* thread);
    bool isOpen() const;
    QString error() const { return m_error; }
    // True when open() failed because another running program on this
    // machine holds the lock.
    bool heldByAnotherCopy() const { return m_heldByAnotherCopy; }

    QString folder() const { return m_folder; }
    QString copyPath() const;
    QString changeLogPath() const;
    bool hasCopy() const;

    // The base with its change log replayed, read a piece at a time straight
    // into the rows (memory: the rows and a few MiB). A copy the memory this
    // program may have cannot hold is refused unread.
    RecoveryRead read() const;
    // Replaces the copy with a new base and an empty change log, each in one
    // step (QSaveFile): a crash while writing leaves the previous copy whole.
    // `columns`: the rows' (their text count).
    RecoveryWriteResult write(const RowStore& rows, const QByteArray& mainKeyword = {},
                              const ColumnSet& columns = {});
    RecoveryWriteResult write(const std::vector<KeywordRow>& rows,
                              const QByteArray& mainKeyword = {}, const ColumnSet& columns = {});
    // Appends one batch of `changeCount` changes to the copy written last,
    // on disk before it returns.
    RecoveryWriteResult append(const QByteArray& changes, qsizetype changeCount = 1);
    // Removes the copy; true when none is left.
    bool remove();
    // Renames the copy with the time in its name (`kind`: "unreadable",
    // "declined"), so nothing is lost and the next start is not asked
    // again; only the five newest of a kind are kept. Returns the new name
    // of the base, or an empty text with error().
    QString moveAside(const QDateTime& when, const QString& kind = "unreadable");

private:
    void dropAsideBeyondFive(const QString& kind);
    void checkThread() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
    bool m_heldByAnotherCopy = false;
    // The change log being appended to, and the base it follows.
    QFile m_changeLog;
    QByteArray m_baseId;
    std::atomic<QThread*> m_owner;
};

} // namespace zanthe
