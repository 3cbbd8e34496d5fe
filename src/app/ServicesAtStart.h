#pragma once

#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QByteArray>
#include <QString>

namespace zanthe {

// services.ini as a window starts with it.
struct ServicesAtStart {
    Endpoints endpoints;
    ServicesConfig services;
    // What the status bar says of it: the problems (the first ten), else
    // the file read; empty when there is nothing to say.
    QByteArray status;
};

// Reads the services file named on the command line (empty: the user's
// own, else the one beside the program). Every bad value has its built-in
// value; the problems go to stderr as well.
ServicesAtStart readServicesAtStart(const QString& namedFile);

// The services file named on the command line (--services) for the windows
// made after this; empty: the user's own, else the one beside the program.
void nameServicesFile(const QString& path);
const QString& namedServicesFile();

} // namespace zanthe
