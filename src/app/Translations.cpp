/*
 * Installs, for the first of a locale's interface languages that has a program catalogue, the
 * program's translator and, when one loads, Qt's qtbase translator, and removes both when the
 * object is destroyed. A file-level static records the language that was installed, so the static
 * numberLocale can follow it without a reference to any object.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zanthe {

namespace {

constexpr char ProgramCatalogue[] = "keyword-zanthe";

// The language of the Translations object that installed one; empty: English.
QString& installedLanguage()
{
    // The one value that every Translations object shares. The destructor clears it only while it
    // still holds that object's language.
    static QString language;
    return language;
}
constexpr char BuiltInFolder[] = ":/translations";

// The installed folder is tried first. The built-in resource folder is tried only when that load
// fails. The names are joined with "_", so German looks for a file such as keyword-zanthe_de.qm.
bool loadProgramCatalogue(QTranslator& translator, const QLocale& language)
{
    return translator.load(language, QLatin1String(ProgramCatalogue), QStringLiteral("_"),
                           Translations::installedFolder()) ||
           translator.load(language, QLatin1String(ProgramCatalogue), QStringLiteral("_"),
                           QLatin1String(BuiltInFolder));
}

} // namespace

QString Translations::installedFolder()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(ZANTHE_TRANSLATIONS_FROM_BIN));
}

Translations::Translations(const QLocale& locale)
{
    // uiLanguages runs in order of preference. An English or C entry ends the search with nothing
    // installed, so "en, de" gives English. A language without a catalogue is skipped, so "fr, de"
    // with only German shipped gives German.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return;
        auto program = std::make_unique<QTranslator>();
        if (!loadProgramCatalogue(*program, language))
            continue;
        QCoreApplication::installTranslator(program.get());
        m_program = std::move(program);
        m_language = m_program->language();
        installedLanguage() = m_language;
        // Qt's own texts in the same language, where Qt's translations are
        // installed (Debian: qt6-translations-l10n).
        auto qt = std::make_unique<QTranslator>();
        // Qt's catalogue is optional: when it is missing, m_qt stays null and the program's
        // translation stays installed.
        if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            m_qt = std::move(qt);
        }
        return;
    }
}

QLocale Translations::numberLocale()
{
    const QString& language = installedLanguage();
    // With nothing installed, the locale falls back to en_US, which gives comma grouping.
    return language.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                              : QLocale(language);
}

Translations::~Translations()
{
    if (m_program && installedLanguage() == m_language)
        installedLanguage().clear();
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    if (m_program)
        QCoreApplication::removeTranslator(m_program.get());
}

} // namespace zanthe
