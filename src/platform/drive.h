// Drive C: of the original is one folder here. Windows paths map onto it.
#pragma once

#include <QString>

namespace platform {

// The folder that stands for drive C: (setting TAVIX_DRIVE_C; by default under the user's
// data folder).
QString driveRoot();

// Maps a Windows path ("c:\tavix\db\data\x.dat", "\tavix\...") onto the drive folder: each
// component is matched ignoring case to what exists, missing ones are kept as written, and a
// trailing separator is kept. Any drive letter maps onto the same folder. ".." never leaves
// the drive folder. A path already under the drive folder is returned as it is.
QString mapPath(const QString& windowsPath);

// A path as the program's services take it: a Windows path (drive letter or backslash) is
// mapped with mapPath; any other path is a local one and is returned unchanged.
QString localPath(const QString& path);

// The Windows folder, where INI files opened by bare name live.
QString windowsDir();

}  // namespace platform
