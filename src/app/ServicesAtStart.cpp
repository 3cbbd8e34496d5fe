#include "app/ServicesAtStart.h"

#include "table/ByteText.h"
#include "util/Secrets.h"
#include "web/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace zanthe {

namespace {
QString& servicesFileNamed()
{
    static QString path;
    return path;
}
} // namespace

void nameServicesFile(const QString& path)
{
    servicesFileNamed() = path;
}

const QString& namedServicesFile()
{
    return servicesFileNamed();
}

// The texts are the window's, translated under its name.
ServicesAtStart readServicesAtStart(const QString& namedFile)
{
    const QString path = chosenServicesFile(namedFile);
    const bool exists = QFileInfo::exists(path);
    ServicesRead read = readServicesFile(path);
    if (!exists && !namedFile.isEmpty())
        read.problems.prepend(
            QCoreApplication::translate("zanthe::MainWindow",
                                        "The services file %1 does not exist; the built-in values "
                                        "are used.")
                .arg(QDir::toNativeSeparators(path)));
    ServicesAtStart loaded{read.endpoints, read.services, {}};
    // Reported once, here; every bad value has its built-in value meanwhile.
    // Refused address variables went to stderr as they were read.
    // The first ten only, on stderr as in the status bar: a file of
    // thousands of misspelt keys must not flood either.
    constexpr int ShownProblems = 10;
    QByteArrayList lines = loaded.endpoints.refusals;
    for (const QString& given : read.problems) {
        const QString problem = Secrets::masked(given);
        if (lines.size() < ShownProblems)
            std::fprintf(stderr, "keyword-zanthe: %s\n", problem.toLocal8Bit().constData());
        lines << problem.toUtf8();
    }
    if (lines.size() > ShownProblems) {
        const QByteArray more = "and " + QByteArray::number(lines.size() - ShownProblems) + " more";
        std::fprintf(stderr, "keyword-zanthe: %s\n", more.constData());
        lines = lines.mid(0, ShownProblems);
        lines << more;
    }
    if (!lines.isEmpty())
        loaded.status = lines.join(' ');
    else if (exists)
        loaded.status =
            fromUser(QCoreApplication::translate("zanthe::MainWindow", "Services read from %1")
                         .arg(QDir::toNativeSeparators(path)));
    return loaded;
}

} // namespace zanthe
