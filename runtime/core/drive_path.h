// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;

namespace rt {

// Maps a drive-relative path of the old system ("a:begriffe.txt") to a file
// in the current directory. That drive's file system ignored letter case,
// so an existing file whose name differs only in case is the same file;
// of several, the exact lower-case name wins, then the first in name order.
QString resolveDrivePath(const QString &drivePath);

// The current directory of the drive; the process's current directory
// unless set.
void setDriveDirectory(const QString &dir);

} // namespace rt
