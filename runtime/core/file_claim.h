// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace rt {

// Who holds a claimed file, as the holder wrote it into its lock file.
struct ClaimHolder
{
    bool known = false;
    qint64 pid = 0;
    uint uid = 0;
    QString host;
    QDateTime since;

    bool onThisMachineAsMe() const;
    QString userName() const;
};

// The line a holder writes into its lock file: "pid uid start-seconds
// host", ended by a line feed.
QByteArray holderLine(const ClaimHolder &holder);

// The holder that a lock file's line names. Anyone who may write the lock
// file's directory may have written it: nothing for fewer than four fields,
// and a holder that is not known when one of its numbers is not one, its
// time is out of the toolkit's range, or its machine's name is not one
// that the box can show as it stands.
std::optional<ClaimHolder> parseHolderLine(const QByteArray &line);

// One run edits a data file. The run takes an open-file-description lock
// (fcntl F_OFD_SETLK), which the kernel drops with the process however it
// ends, so that no lock can go stale and the content of a lock file never
// matters:
// - on the data file itself, where it exists and the user may write it:
//   every user who may write the file meets the same lock whatever its
//   directory permits, and a second name for the same file (a hard link)
//   is the same file;
// - on a lock file of the user's own beside it, else in the state
//   directory, which also guards a file not yet made and carries a line
//   saying who holds it. A lock file that is not the user's own regular
//   file is never used; another place is.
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
    // run holds it; holder() says who, where it could be read.
    Result take();
    const ClaimHolder &holder() const { return m_holder; }

    // Removes the lock file while it is still held, so that nobody takes a
    // lock on a name that is going away.
    void release();

private:
    enum class Lock { Taken, Busy, Impossible };
    Lock lockDataFile();
    Lock lockLockFile();
    void readHolder();

    QString m_realPath;
    QString m_lockPath;
    int m_dataFd = -1;
    int m_lockFd = -1;
    ClaimHolder m_holder;
};

} // namespace rt
