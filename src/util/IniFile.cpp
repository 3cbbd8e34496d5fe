/*
 * Parses INI bytes into an ordered list of sections, each an ordered list of key and value
 * entries; lookups search that list later and never change it. Names are compared without regard
 * to case by one helper, so parse keeps names as written. value() and contains() both go through
 * find(), which stops at the first section of a name. keys(), repeatedSections() and
 * sectionNames() look at every section instead. readIniFile reads the file with a size bound and
 * then parses it.
 */
#include "IniFile.h"

#include "util/FileBytes.h"
#include "util/TextLines.h"

#include <algorithm>

namespace zanthe {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Quotes go only when both ends hold the same quote mark and there are at least two bytes: "\"a\""
// gives a, while "'a\"" and a lone "\"" stay as they are.
QByteArray unquoted(const QByteArray& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile IniFile::parse(const QByteArray& bytes)
{
    IniFile ini;
    // The UTF-8 byte order mark is dropped so that a header on the first line still starts with
    // '['.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    Section* current = nullptr; // keys before the first header belong nowhere
    for (const QByteArray& raw : splitTextLines(text)) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            // Without a ']' the rest of the line is the name, so "[Main" gives Main; close - 1 is
            // the length after '[', so "[ A ]x" gives A.
            const QByteArray name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            ini.m_sections.append(Section{name, {}});
            // The pointer is taken again after each append, since appending may move the sections;
            // entries are only ever added to this last one.
            current = &ini.m_sections.back();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines without '=', and keys before the first header, are dropped.
        if (eq < 0 || !current)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // Only the first '=' splits the line, so "a=b=c" gives key a and value b=c.
        current->entries.append(Entry{key, unquoted(line.mid(eq + 1).trimmed())});
    }
    return ini;
}

QByteArrayList IniFile::keys(const QByteArray& section) const
{
    QByteArrayList names;
    for (const Section& s : m_sections) {
        if (sameName(s.name, section)) {
            for (const Entry& e : s.entries)
                names << e.key;
        }
    }
    return names;
}

QByteArrayList IniFile::repeatedSections() const
{
    QByteArrayList repeated;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const QByteArray& name = m_sections[i].name;
        const auto same = [&name](const auto& other) { return sameName(other, name); };
        // A name already reported is skipped, so a section written three times is listed once.
        if (std::any_of(repeated.begin(), repeated.end(), same))
            continue;
        for (qsizetype j = i + 1; j < m_sections.size(); ++j) {
            if (sameName(m_sections[j].name, name)) {
                repeated << name;
                break;
            }
        }
    }
    return repeated;
}

QByteArrayList IniFile::sectionNames() const
{
    QByteArrayList names;
    for (const Section& s : m_sections) {
        const auto same = [&s](const QByteArray& other) { return sameName(other, s.name); };
        if (std::none_of(names.begin(), names.end(), same))
            names << s.name;
    }
    return names;
}

void IniFile::editValues(
    const std::function<void(const QByteArray&, const QByteArray&, QByteArray&)>& edit)
{
    for (Section& section : m_sections)
        for (Entry& entry : section.entries)
            edit(section.name, entry.key, entry.value);
}

const IniFile::Entry* IniFile::find(const QByteArray& section, const QByteArray& key) const
{
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Entry& e : s.entries) {
            if (sameName(e.key, key))
                return &e;
        }
        // Only the first section of a name is searched, even when the key is missing there.
        return nullptr; // a repeated section is not searched
    }
    return nullptr;
}

QByteArray IniFile::value(const QByteArray& section, const QByteArray& key,
                          const QByteArray& fallback) const
{
    const Entry* e = find(section, key);
    return e ? e->value : fallback;
}

bool IniFile::contains(const QByteArray& section, const QByteArray& key) const
{
    return find(section, key) != nullptr;
}

IniReadResult readIniFile(const QString& path)
{
    // On failure the result holds an empty IniFile and the read's error text.
    const FileBytes file = readFileBytes(path, MaxIniFileBytes);
    if (!file.ok)
        return {IniFile{}, file.error};
    return {IniFile::parse(file.bytes), {}};
}

} // namespace zanthe
