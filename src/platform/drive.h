// Drive C: of the original is one folder here. Windows paths map onto it.
#pragma once

#include <QString>

namespace platform {

// The folder that stands for drive C: (setting TAVIX_DRIVE_C; by default under the user's
// data folder).
QString driveRoot();

// Maps a Windows path ("c:\tavix\db\data\x.dat", "\tavix\...") onto the drive folder: each
// component is matched ignoring case to what exists, missing ones are kept as written.
// A path that is already a Linux path under the drive folder is returned as it is.
QString mapPath(const QString& windowsPath);

// The Windows folder, where INI files opened by bare name live.
QString windowsDir();

}  // namespace platform
