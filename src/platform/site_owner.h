// Whoever runs it, the site stays its users': what the program makes in the site's folders
// takes the group and no wider access than the site's database file, so that the site's users
// can go on running after a run of another member of the site's group. (A run started as root
// works as the database's owner: site_user.h.)
#pragma once

#include <QString>
#include <sys/types.h>

namespace platform {

// Whose the site is: the owner, group and mode of `reference`, the database file (over ODBC,
// the folder of the run lock). The site's folders are the folder of `reference` and the drive
// folder; a drive folder that does not hold the reference (a client PC's, its database on
// another machine's share) goes by its own owner, group and mode. Nothing outside them is
// ever given away. An empty reference forgets the site.
void setSiteOwner(const QString& reference);

// The mode of a new file at `path` of the group `group`: in the site's folders the read and
// write permissions the database file grants (its owner's at least: 0600 for a database 0600,
// 0660 for one 0660; for a folder, read and write to whoever may write in it), the group's
// only to the site's group; elsewhere, or while no site is known, 0600.
mode_t newFileMode(const QString& path, gid_t group);

// Gives a file or folder this process has just made, open as `fd`, to the site: its group
// (where this user belongs to it) and newFileMode (a folder with search permission where it
// may be read). Only through the descriptor, never by name: in a folder another user may
// write, the name may stand for a link by now. Only what this user owns is changed, and
// nothing outside the site's folders. False, with errno set, when a change was refused.
bool giveToSite(int fd, const QString& path);

}  // namespace platform
