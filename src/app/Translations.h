#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

namespace zanthe {

// The program's translation and Qt's own (qtbase: the standard buttons and
// the file chooser) for the first of the locale's languages the program
// speaks, installed on the application for as long as this object lives.
// English, the language of the sources, needs none: a user who puts English
// before German gets English.
class Translations final {
public:
    explicit Translations(const QLocale& locale);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language installed ("de"), empty for English.
    QString language() const { return m_language; }

    // The locale whose digit grouping the window's counts take: the
    // language installed while a Translations object has one installed,
    // English otherwise (1,811 in English, 1.811 in German).
    static QLocale numberLocale();

    // Where an installed program finds its .qm files: share/keyword-zanthe/
    // translations beside its bin folder. The ones built into the program
    // are used when there are none there.
    static QString installedFolder();

private:
    std::unique_ptr<QTranslator> m_program;
    std::unique_ptr<QTranslator> m_qt;
    QString m_language;
};

} // namespace zanthe
