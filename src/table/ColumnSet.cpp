#include "ColumnSet.h"

#include <QCoreApplication>

namespace zanthe {

namespace {
// The fixed columns. Their display headers keep the model's translation
// context, where they have always been translated.
const std::vector<ColumnDescription>& fixedColumns()
{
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
    for (const QByteArray& name : engineNames)
        if (set.engineCount() < MaxEngines && !name.isEmpty() && set.columnOf(name) < 0)
            set.addEngine(name);
    return set;
}

void ColumnSet::addEngine(const QByteArray& name)
{
    m_columns.push_back(
        {name, ColumnKind::Count, ColumnSource::Engine, ColumnSort::ByCount, true, false});
}

QString ColumnSet::displayHeader(int column) const
{
    const ColumnDescription& described = at(column);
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
    for (int c = FirstEngineColumn; c < other.count(); ++c)
        if (other.isCount(c) && out.columnOf(other.header(c)) < 0 && out.engineCount() < MaxEngines)
            out.addEngine(other.header(c));
    return out;
}

std::vector<int> ColumnSet::textsFrom(const ColumnSet& from) const
{
    std::vector<int> texts(static_cast<size_t>(textCount()), -1);
    for (int c = 1; c < count(); ++c) {
        const int there = from.columnOf(header(c));
        texts[size_t(c - 1)] = there > 0 ? there - 1 : -1;
    }
    return texts;
}

} // namespace zanthe
