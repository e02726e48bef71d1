// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace rt {

// How often a holder writes its line anew while it runs, and how far the
// time in a line may lie from the reader's clock before the line counts as
// one of a run that is gone. Another machine cannot see our locks; only a
// line it sees refreshed tells it that this run still lives.
constexpr int HolderRefreshMs = 30000;
constexpr qint64 HolderFreshSeconds = 120;

// Who holds a claimed file, as the holder wrote it into its lock file.
struct ClaimHolder
{
    bool known = false;
    // A window opened with --trotzdem beside the file's holder. On this
    // machine it writes no line, so nothing is known of it but that it is
    // there; on a share its presence file names it.
    bool anyway = false;
    qint64 pid = 0;
    uint uid = 0;
    QString host;
    QDateTime since;
    // The holder's clock when it last wrote its line.
    QDateTime alive;

    bool onThisMachine() const;
    bool onThisMachineAsMe() const;
    // The line was written recently enough, by the reader's clock, for its
    // writer to be living.
    bool freshAt(const QDateTime &now) const;
    // The same run: a refreshed line still names it.
    bool sameRun(const ClaimHolder &other) const;
    QString userName() const;
};

// The line a holder writes into its lock file: "pid uid start-seconds host
// alive-seconds", ended by a line feed.
QByteArray holderLine(const ClaimHolder &holder);

// The holder that a lock file's line names. Anyone who may write the lock
// file's directory may have written it: nothing for fewer than four fields,
// and a holder that is not known when one of its numbers is not one, its
// times are out of the toolkit's range, or its machine's name is not one
// that the box can show as it stands. A line of an earlier version, without
// the fifth field, was last alive when it started.
std::optional<ClaimHolder> parseHolderLine(const QByteArray &line);

// One run edits a data file. The run takes open-file-description locks
// (fcntl F_OFD_SETLK), which the kernel drops with the process however it
// ends, so that no lock can go stale:
// - on the data file itself, where it exists and the user may write it:
//   every user who may write the file meets the same lock whatever its
//   directory permits, and a second name for the same file (a hard link)
//   is the same file;
// - on a lock file of the user's own beside it, else in the state
//   directory, which also guards a file not yet made and carries a line
//   saying who holds it. A lock file that is not the user's own regular
//   file is never used; another place is. Its byte 0 is the editor's
//   (a write lock); on its byte 1 every run of the file, the editor and
//   windows opened with --trotzdem, holds a read lock while it runs.
// The kernel's locks do not reach other machines, nor across two mounts of
// a network share: there the line alone, while its holder refreshes it,
// keeps a second machine out, and a --trotzdem window's presence file,
// which holds a line of the same kind, does the same for it.
class FileClaim
{
public:
    enum class Result { Held, Unguarded, Refused };

    explicit FileClaim(const QString &realPath);
    ~FileClaim();
    FileClaim(const FileClaim &) = delete;
    FileClaim &operator=(const FileClaim &) = delete;

    // Held: this run alone edits the file. Unguarded: no lock could be had
    // anywhere, and the file is edited as it always was. Refused: a living
    // run holds it, here or on another machine, or a window opened with
    // --trotzdem is open on it; holder() says who, where it could be read.
    Result take();
    const ClaimHolder &holder() const { return m_holder; }

    // For a run opened with --trotzdem, which edits beside whoever holds the
    // file: it only marks that it is there, so that no later start takes the
    // file for its own while this window may still save. On a file system
    // that other machines reach (not onLocalFileSystem()), whose locks they
    // do not see, it also writes its line into a presence file of its own
    // beside the data file (presenceFilePath()). False when no mark could be
    // made.
    bool markPresence();

    // Writes this run's line anew with the time of now, in place, in the
    // lock file and in the presence file, in each while it still holds it;
    // false, and nothing written, once neither does (a machine that took
    // this run for gone wrote its own, or it is gone).
    bool refresh();

    // At the run's end: removes the lock file while no other run of the
    // file is there and it holds no line of another machine's (this run's
    // own, none, or that of a run of this machine that is gone), still
    // locked, so that nobody takes a lock on a name that is going away;
    // otherwise empties this run's line and leaves the file. Removes this
    // run's presence file while it still holds its line, and those that
    // runs of this machine left that are gone. Then lets go of the data
    // file.
    void release();

    // The presence file of this run for the data file: beside it, named
    // after the lock file and the run (".begriffe.txt.lock.RUN").
    static QString presenceFilePath(const QString &realPath);

private:
    enum class Lock { Taken, Busy, Impossible };
    enum class Part { Editor, Presence };
    Lock lockDataFile();
    Lock lockLockFile(Part part);
    std::optional<ClaimHolder> livingRunElsewhere() const;
    std::optional<ClaimHolder> presentElsewhere() const;
    void writePresenceFile();
    bool refreshLine(int fd, const QString &path);
    void removePresenceFiles();
    bool othersPresent() const;
    std::optional<ClaimHolder> lineInLockFile() const;
    void writeOwnLine();
    void readHolder();
    void giveUp();
    void dropLocks();

    QString m_realPath;
    QString m_lockPath;
    int m_dataFd = -1;
    int m_lockFd = -1;
    // Made by this take(), so that a refused start leaves none behind.
    bool m_madeLockFile = false;
    int m_presenceFd = -1;
    ClaimHolder m_holder;
    // The line this run wrote, and whether it still stands to be refreshed.
    ClaimHolder m_own;
    bool m_refreshing = false;
};

} // namespace rt
