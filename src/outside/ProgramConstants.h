#pragma once

namespace zanthe {

// The program's own addresses and version, in one place.
inline constexpr char HelpPageUrl[] = "http://www.keywordzanthe.com/zanthehelp";
inline constexpr char MakeMoneyBaseUrl[] = "http://www.keywordzanthe.com/";
inline constexpr char UpdateBaseUrl[] = "http://www.keywordzanthe.com/liveupdate/keyword_zanthe/";
// The version, set once in CMake's project(), in the two forms it is used in:
// text for the caption ("1.00": the minor part in two digits), a number for
// the updater (1.0).
inline constexpr char VersionText[] = ZANTHE_CAPTION_VERSION;
inline constexpr float VersionNumber = ZANTHE_VERSION_MAJOR + ZANTHE_VERSION_MINOR / 100.0f;
inline constexpr char UpdaterCode[] = "A";

} // namespace zanthe
