#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace zanthe {

// What a column holds.
enum class ColumnKind {
    Number,  // the row's number (its caption), typed or given
    Keyword, // the phrase
    Count,   // a whole number a service reported (Searches, an engine's results)
    Derived, // computed from other columns, never asked
    Figure,  // a service's figure as it gave it (a price, a level): not regrouped
};

// Where a column's values come from.
enum class ColumnSource {
    Typed,      // the user, a list or a file
    Suggestion, // a suggestion source (the phrase and its searches)
    Engine,     // a search engine's result count
    Formula,    // other columns of the same row
    Volume,     // the volume service, beside the searches it fills
};

// How a header click orders a column.
enum class ColumnSort {
    ByNumber,  // numbers first, in numeric order, then other captions
    ByKeyword, // the collation of the window's language
    ByCount,   // counts as numbers, empty cells last
    ByFigure,  // decimal figures ("1.35"); empty cells and words as 0
};

struct ColumnDescription {
    QByteArray header; // the results files' header, byte for byte
    ColumnKind kind = ColumnKind::Count;
    ColumnSource source = ColumnSource::Typed;
    ColumnSort sort = ColumnSort::ByCount;
    bool stored = true;      // files and the recovery copy keep it
    bool translated = false; // the table shows the header in the window's language

    bool operator==(const ColumnDescription&) const = default;
};

// The table's columns, described once: the number, the keyword, Searches,
// then one count column per search engine, in the engines' order, then the
// volume service's CPC and Competition when services.ini reads them. Every
// reader and writer of rows (the model, the sort, the files, the recovery
// copy, the clipboard, the command line) takes its columns from here, so a
// column or an engine is added in one place.
//
// Column c > 0 shows the row's text c - 1; column 0 shows its number.
class ColumnSet final {
public:
    static constexpr int MaxEngines = 8;
    // The engines' columns and the volume service's two.
    static constexpr int MaxAfterSearches = MaxEngines + 2;
    static constexpr int NumberColumn = 0;
    static constexpr int KeywordColumn = 1;
    static constexpr int SearchesColumn = 2;
    static constexpr int FirstEngineColumn = 3;
    // Texts of a row of the built-in set: Keyword, Searches, three engines.
    static constexpr int BuiltInTextCount = 5;

    // The built-in engines: Google, Yahoo, Msn.
    ColumnSet();
    // The fixed columns and one count column per engine name (at most
    // MaxEngines; names are compared without regard to letter case, and a
    // repeated name is dropped). CpcHeader and CompetitionHeader among the
    // names are the volume service's columns, kept after the engines: a
    // results file or recovery copy names them as it names its engines.
    static ColumnSet withEngines(const QByteArrayList& engineNames);
    static QByteArrayList builtInEngines() { return {"Google", "Yahoo", "Msn"}; }
    static constexpr const char* CpcHeader = "CPC";
    static constexpr const char* CompetitionHeader = "Competition";
    // Whether a header is one of the volume service's columns (letter case ignored).
    static bool isVolumeHeader(QByteArrayView header);

    int count() const { return int(m_columns.size()); }
    // The texts a row holds: every column but the number.
    int textCount() const { return count() - 1; }
    // The columns after Searches: the engines', then the volume service's.
    int engineCount() const { return count() - FirstEngineColumn; }
    const ColumnDescription& at(int column) const { return m_columns.at(size_t(column)); }
    QByteArray header(int column) const { return at(column).header; }
    // The header as the table shows it (translated for the fixed columns).
    QString displayHeader(int column) const;
    // Every column's file header, in order.
    QByteArrayList headers() const;
    QByteArrayList engineNames() const;
    // The header of an engine's result links in the results files
    // ("Google Links"); not a column of the table, whose keyword tooltip
    // shows them.
    static QByteArray linksHeader(const QByteArray& engineName) { return engineName + " Links"; }
    // The column of this header (letter case ignored), -1 when none.
    int columnOf(QByteArrayView header) const;
    bool isCount(int column) const
    {
        return column > 0 && column < count() && at(column).kind == ColumnKind::Count;
    }

    // These columns, then each count column of `other` not among them: a
    // table read from a file or a copy with engines this file does not name
    // keeps their counts.
    ColumnSet merged(const ColumnSet& other) const;
    // For each of this set's texts, the text of `from` with the same header
    // (-1 when `from` has none): how rows move from one set to another.
    std::vector<int> textsFrom(const ColumnSet& from) const;

    bool operator==(const ColumnSet&) const = default;

private:
    void addEngine(const QByteArray& name);
    void addVolumeColumn(const QByteArray& header);
    int countOf(ColumnSource source) const;
    std::vector<ColumnDescription> m_columns;
};

} // namespace zanthe
