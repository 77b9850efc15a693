// Whose rights a run uses. A run started as root reads what only root may read first (its own
// password file, its settings), then becomes the site's user for good, as logrotate's `su`
// does: every file it makes in the site's folders is that user's because that user makes it,
// and no owner or mode is changed afterwards, when the site's user could have put a link in
// the path.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace platform {

// For a process running as root: becomes the owner of `reference` (the database file, or the
// folder that stands for the site) with the reference's group and the owner's own groups
// (setgroups, setresgid, setresuid, each checked; root cannot be taken back). A reference of
// root's, or none, leaves root as it is. Each of `folders` that exists must then be one the
// site's user may write in. Empty when the run may go on, else why not (Korean, then the
// same in English after "\r"); nothing of the site was opened or changed.
QString becomeSiteUser(const QString& reference, const QStringList& folders);

// Whether this process gave root up for the site's user.
bool workingAsSiteUser();

// The user's name as the system knows it with its number ("clinic, uid 4321"), else the number.
QString userName(uid_t uid);

// Whether this process belongs to the group; whether the user belongs to it (its own group or
// one of its supplementary groups).
bool inGroup(gid_t gid);
bool userInGroup(uid_t uid, gid_t gid);

}  // namespace platform
