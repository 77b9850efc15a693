// Whose rights a run uses. A run started as root reads what only root may read first (its own
// password file, its settings), then becomes the site's user for good, as logrotate's `su`
// does: every file it makes in the site's folders is that user's because that user makes it,
// and no owner or mode is changed afterwards, when the site's user could have put a link in
// the path. Whose the site is is read from what the run opened, never from a name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace platform {

// Whose a site is, as a run started as root decided it.
struct SiteOwner {
    uid_t uid = 0;
    gid_t gid = 0;      // the reference's group
    QString refused;    // why the run may not go on (Korean, then the same in English after "\r")
    bool reached = false;   // the walk reached the reference (else it is not there, or hidden)
};

// For a process running as root: walks `reference` (the database file; over ODBC, or while
// there is none, the folder that stands for the site) one component at a time (safe_walk.h:
// a link followed only where it is root's or it and what it leads to are one user's; below a
// folder of a user, a thing of another user but root refused) and takes its owner from what
// the walk opened. A file must have one name. A reference of root's is
// run as root only where no folder on its way lets another user replace a name (a sticky
// folder does not, above a name of root's). With `database`, the file is pinned: the server
// opens that same file, whatever its name stands for later.
SiteOwner decideSiteOwner(const QString& reference, bool database);

// A folder the run will write in (or only read, `read`), checked before anything changes.
struct SiteFolder {
    QString path;
    bool read = false;
};

// For a process running as root: becomes `owner` (unless root) with the user's own and
// supplementary groups, working as the reference's group where the user belongs to it
// (setgroups, setresgid, setresuid, each checked; root cannot be taken back). Then each of
// `folders` that is there must be one that user may write in (read, for a `read` one); a run
// that stays root refuses a folder another user may write in. Empty when the run may go on,
// else why not (Korean, then the same in English after "\r"); nothing of the site was changed.
QString becomeSiteUser(const SiteOwner& owner, const QList<SiteFolder>& folders);

// Whether this process gave root up for the site's user.
bool workingAsSiteUser();

// The user's name as the system knows it with its number ("clinic, uid 4321"), else the number.
QString userName(uid_t uid);

// Whether this process belongs to the group; whether the user belongs to it (its own group or
// one of its supplementary groups).
bool inGroup(gid_t gid);
bool userInGroup(uid_t uid, gid_t gid);

}  // namespace platform
