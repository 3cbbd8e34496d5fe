#pragma once

#include "KeywordTableModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QLockFile;

namespace zanthe {

// The recovery copy: every row of a table with unsaved changes, kept so that
// a crash or a power cut costs nothing. The format states its row count and
// each field's length, and ends with a checksum of everything before it, so
// a copy cut short or damaged is told apart from a good one:
//
//   KEYWORD ZANTHE RECOVERY 1\n
//   rows N\n
//   per row: "C L0 L1 L2 L3 L4 L5\n", then the six fields' bytes back to
//            back (C: check mark 0/1; L0: the number's length; L1..L5:
//            the five texts' lengths), then "\n"
//   end SHA256-HEX\n
struct RecoveryWriteResult {
    bool ok = false;
    QString error;
};

struct RecoveryRead {
    bool ok = false;
    std::vector<KeywordRow> rows;
    QString error; // why the copy cannot be used, when !ok
};

QByteArray recoveryBytes(const RowStore& rows);
QByteArray recoveryBytes(const std::vector<KeywordRow>& rows);
RecoveryWriteResult writeRecovery(QIODevice* device, const QByteArray& bytes);
RecoveryRead readRecovery(const QByteArray& bytes);

// The recovery copy of one running program in one folder. Only the running
// copy of the program that holds the folder's lock reads or writes it.
class RecoveryStore final {
public:
    explicit RecoveryStore(const QString& folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Makes the folder and takes its lock. False (with error()) when another
    // running program holds it or the folder cannot be used.
    bool open();
    bool isOpen() const;
    QString error() const { return m_error; }

    QString folder() const { return m_folder; }
    QString copyPath() const;
    bool hasCopy() const;

    RecoveryRead read() const;
    // Replaces the copy in one step (QSaveFile): a crash while writing
    // leaves the previous copy whole.
    RecoveryWriteResult write(const RowStore& rows);
    RecoveryWriteResult write(const std::vector<KeywordRow>& rows);
    // Removes the copy; true when none is left.
    bool remove();
    // Renames an unusable copy with the time in its name, so nothing is lost
    // and the next start is not asked again. Returns the new name, or an
    // empty text with error().
    QString moveAside(const QDateTime& when);

private:
    RecoveryWriteResult writeBytes(const QByteArray& bytes);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

} // namespace zanthe
