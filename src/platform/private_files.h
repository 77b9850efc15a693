// What the program writes is its owner's only: new folders 0700, new files 0600; in the
// site's folders the site's, with no wider access than its database (site_owner.h). Existing
// files and folders keep their modes.
#pragma once

#include "platform/safe_walk.h"

#include <QFile>
#include <QString>
#include <sys/types.h>

namespace platform {

inline constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
inline constexpr QFile::Permissions kOwnerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates the folder and its missing parents, each readable by its owner only. True when the
// folder exists afterwards.
bool makePrivateDirs(const QString& path);

// Creates the folder `path` in a folder that exists, readable by its owner only (in the site's
// folders the site's, set through the new folder itself, never by name). False with errno set
// when not made (EEXIST: something is there), or when it was no longer the new folder when
// opened (a link put in its place).
bool makePrivateDir(const QString& path);

// How openNoFollow opens a file: appended to, or appended to and readable. (A whole new text
// replaces a file through replaceFile, never in place.)
enum class WriteMode { Append, AppendRead };

// Opens the file named by `file` to append to, as openNoFollow does (a link, a FIFO or a device
// refused, a missing file created owner-only).
bool openPrivateAppend(QFile& file, QString* error = nullptr);

// Opens `path` to write without ever writing through a symbolic link at its end, a second name
// of a file (a hard link), nor into a FIFO or a device (refused at once, never waited on); a
// missing file is created owner-only.
// False, with the reason in `error` (Korean, for a box), when refused or not opened.
bool openNoFollow(QFile& file, const QString& path, WriteMode mode, QString* error = nullptr);

// Opens `path` to read, refusing at once what is not a regular file (a FIFO, a device, a
// folder), which a plain open would wait on for good. False, with the reason in `error`, when
// refused or not opened (a missing file among them); `missing` tells a missing file (or folder
// on its way) from one that is there and cannot be read.
bool openRegularRead(QFile& file, const QString& path, QString* error = nullptr, bool* missing = nullptr);

// What is at `path`, followed through links, when it is there and is no regular file (a FIFO,
// a device, a folder): the reason it is refused, as openRegularRead gives it; empty otherwise.
QString notRegularFile(const QString& path);

// The reason openNoFollow gives for a symbolic link, for a file written by a rename into its
// place (which never follows a link) that refuses a link there alike.
QString linkRefused();

// The reason openNoFollow gives for a file of `names` names (a hard link).
QString hardLinkRefused(nlink_t names);

// Makes new files of this process owner-only whatever the caller forgets (umask 077).
void restrictNewFiles();

// The folder that holds `path`, walked to one component at a time (safe_walk.h: a link
// followed only where it is root's or it and what it leads to are one user's), and the name of
// `path` in it: what is made, opened or renamed there is so through the folder's descriptor.
struct InFolder {
    Fd folder;
    QByteArray name;
};
// False, with the reason in `why` (for a box) and errno set, when the walk was refused.
bool folderOf(const QString& path, InFolder* out, QString* why = nullptr);

// Why a walk was refused, for a box: the system's reason, or an unsafe transition named.
QString walkRefusal(const Walked& walked);

// A descriptor of what an O_PATH descriptor names, opened again with `flags`: the same file,
// whatever its name stands for by now. -1 with errno set when it cannot be.
int reopen(int pathFd, int flags);

}  // namespace platform
