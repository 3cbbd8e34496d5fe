#pragma once

#include <QString>

namespace zanthe {

// The folder of the program's own executable, with a trailing separator.
// Every file the program names by itself (branding files, scratch page,
// updater) lies here, never in the current folder.
QString programFolder();

// Tests point the program at a folder of their own.
void setProgramFolder(const QString& folder);

// True when `folder` is the user's own: it belongs to the user who runs the
// program and its owner may write it. A program installed by a package (or
// in a folder shared with others) is not, and keeps no files of the user's.
bool isUsersOwnFolder(const QString& folder);

// The user's cache folder, or an empty text where the system names none
// (neither XDG_CACHE_HOME nor HOME set). Not created here.
QString userCacheFolder();

// Creates `folder` with the folders it needs; the ones made here are the
// user's alone (0700). True when it exists as a folder afterwards.
bool makePrivateFolder(const QString& folder);

} // namespace zanthe
