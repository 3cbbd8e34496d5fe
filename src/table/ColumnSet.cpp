/*
 * Builds the table's ordered list of column descriptions and answers questions about it. Every way
 * of making a set (the default constructor, withEngines, merged) starts from the fixed columns and
 * grows only through addEngine, which inserts before the first volume column, and addVolumeColumn,
 * which appends, so the volume columns stay last. Header lookups ignore letter case. The engine
 * limit is counted by column source, so volume columns never use it up. textsFrom matches headers
 * across two sets so that rows can be carried from one layout to the other.
 */
#include "ColumnSet.h"

#include <QCoreApplication>

#include <algorithm>

namespace zanthe {

namespace {
// The fixed columns. Their display headers keep the model's translation
// context, where they have always been translated.
const std::vector<ColumnDescription>& fixedColumns()
{
    // Built once on first use; their translated flag is true, so displayHeader looks them up in
    // the model's context.
    static const std::vector<ColumnDescription> columns = {
        {QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "No"), ColumnKind::Number,
         ColumnSource::Typed, ColumnSort::ByNumber, true, true},
        {QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "Keywords"), ColumnKind::Keyword,
         ColumnSource::Suggestion, ColumnSort::ByKeyword, true, true},
        {QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "Searches"), ColumnKind::Count,
         ColumnSource::Suggestion, ColumnSort::ByCount, true, true},
    };
    return columns;
}
} // namespace

ColumnSet::ColumnSet()
    : m_columns(fixedColumns())
{
    for (const QByteArray& name : builtInEngines())
        addEngine(name);
}

ColumnSet ColumnSet::withEngines(const QByteArrayList& engineNames)
{
    ColumnSet set;
    set.m_columns = fixedColumns();
    for (const QByteArray& name : engineNames) {
        // Repeats are found against every column, fixed ones included, so "google" after "Google",
        // or a name "keywords", is skipped.
        if (name.isEmpty() || set.columnOf(name) >= 0)
            continue;
        // Volume headers skip the MaxEngines check; engine names past the limit are dropped
        // without notice.
        if (isVolumeHeader(name))
            set.addVolumeColumn(name);
        else if (set.countOf(ColumnSource::Engine) < MaxEngines)
            set.addEngine(name);
    }
    return set;
}

bool ColumnSet::isVolumeHeader(QByteArrayView header)
{
    return header.compare(CpcHeader, Qt::CaseInsensitive) == 0 ||
           header.compare(CompetitionHeader, Qt::CaseInsensitive) == 0;
}

int ColumnSet::countOf(ColumnSource source) const
{
    return int(std::count_if(m_columns.begin(), m_columns.end(),
                             [source](const ColumnDescription& c) { return c.source == source; }));
}

void ColumnSet::addEngine(const QByteArray& name)
{
    // Before the volume service's columns, which stay last.
    auto at = std::find_if(m_columns.begin(), m_columns.end(), [](const ColumnDescription& c) {
        return c.source == ColumnSource::Volume;
    });
    // With No, Keywords, Searches, CPC, adding "Bing" puts it at index 3 and moves CPC to 4; with
    // no volume column, `at` is the end and the engine is appended.
    m_columns.insert(
        at, {name, ColumnKind::Count, ColumnSource::Engine, ColumnSort::ByCount, true, false});
}

void ColumnSet::addVolumeColumn(const QByteArray& header)
{
    // The header as the program writes it, whatever case a file gave it.
    const bool cpc = header.compare(CpcHeader, Qt::CaseInsensitive) == 0;
    // The fixed text is stored, not `header`, so "cpc" from a file is kept as "CPC" and matches
    // the translation source.
    m_columns.push_back({cpc ? QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "CPC")
                             : QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "Competition"),
                         ColumnKind::Figure, ColumnSource::Volume, ColumnSort::ByFigure, true,
                         true});
}

QString ColumnSet::displayHeader(int column) const
{
    const ColumnDescription& described = at(column);
    // The context must match the one given to QT_TRANSLATE_NOOP; untranslated engine headers are
    // decoded as UTF-8.
    return described.translated ? QCoreApplication::translate("zanthe::KeywordTableModel",
                                                              described.header.constData())
                                : QString::fromUtf8(described.header);
}

QByteArrayList ColumnSet::headers() const
{
    QByteArrayList out;
    for (const ColumnDescription& described : m_columns)
        out << described.header;
    return out;
}

QByteArrayList ColumnSet::engineNames() const
{
    QByteArrayList out;
    // Filtering by source leaves the volume columns out even though they follow the engines.
    for (int c = FirstEngineColumn; c < count(); ++c)
        if (at(c).source == ColumnSource::Engine)
            out << at(c).header;
    return out;
}

int ColumnSet::columnOf(QByteArrayView header) const
{
    for (int c = 0; c < count(); ++c)
        if (QByteArrayView(m_columns[size_t(c)].header).compare(header, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

ColumnSet ColumnSet::merged(const ColumnSet& other) const
{
    ColumnSet out = *this;
    // `other`'s fixed columns are already in `out`; derived or other non-count columns of `other`
    // are never carried over.
    for (int c = FirstEngineColumn; c < other.count(); ++c) {
        if (out.columnOf(other.header(c)) >= 0)
            continue;
        if (other.at(c).source == ColumnSource::Volume)
            out.addVolumeColumn(other.header(c));
        else if (other.isCount(c) && out.countOf(ColumnSource::Engine) < MaxEngines)
            out.addEngine(other.header(c));
    }
    return out;
}

std::vector<int> ColumnSet::textsFrom(const ColumnSet& from) const
{
    std::vector<int> texts(static_cast<size_t>(textCount()), -1);
    for (int c = 1; c < count(); ++c) {
        const int there = from.columnOf(header(c));
        // Text t is column t + 1; `there > 0` rejects both -1 and the number column. For example,
        // Bing at column 4 of `from` and column 3 here gives texts[2] = 3.
        texts[size_t(c - 1)] = there > 0 ? there - 1 : -1;
    }
    return texts;
}

} // namespace zanthe
