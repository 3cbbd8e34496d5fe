#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <functional>

namespace zanthe {

// A profile file in the Windows "INI" style, held in memory as bytes.
// - "[Name]" starts a section; "key = value" lines belong to the last one.
// - Section and key names match without regard to case.
// - Blanks around names, around "=" and at the ends of a value are dropped;
//   a value wrapped in a pair of matching quotes loses them.
// - Lines starting with ';' or '#', blank lines and lines without '=' are
//   skipped; a ';' later in a line is part of the value.
// - A value is one plain text, commas included.
// - When a section or key occurs twice, the first one counts.
class IniFile final {
public:
    static IniFile parse(const QByteArray& bytes);

    // The value of key in section, or fallback when either is missing.
    QByteArray value(const QByteArray& section, const QByteArray& key,
                     const QByteArray& fallback = {}) const;
    bool contains(const QByteArray& section, const QByteArray& key) const;
    // The keys of every section of this name, in file order.
    QByteArrayList keys(const QByteArray& section) const;
    // Each section name that has a header again further on (the repeat is
    // not searched by value()), once, as first written.
    QByteArrayList repeatedSections() const;
    // Every section's name once, as first written, in file order.
    QByteArrayList sectionNames() const;
    // Calls `edit` with every value, its section's and its key's names, and
    // keeps what it leaves in the value (environment variables put in, say).
    void editValues(const std::function<void(const QByteArray& section, const QByteArray& key,
                                             QByteArray& value)>& edit);

private:
    struct Entry {
        QByteArray key;
        QByteArray value;
    };
    struct Section {
        QByteArray name;
        QList<Entry> entries;
    };
    const Entry* find(const QByteArray& section, const QByteArray& key) const;

    QList<Section> m_sections;
};

struct IniReadResult {
    IniFile ini;   // empty when the file could not be read
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// services.ini and dbconfig.dat are a few lines; a larger file is refused
// unread (it would hold the start for as long as it takes to parse).
inline constexpr qint64 MaxIniFileBytes = 1 << 20;

IniReadResult readIniFile(const QString& path);

} // namespace zanthe
