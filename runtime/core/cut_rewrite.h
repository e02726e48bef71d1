// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;

namespace rt {

// True when a rewrite in place of the old contents into the written ones,
// cut short by a power cut or a kill, can have left the file as it is now,
// and so can be undone by writing the old contents back.
//
// A disk may keep the sectors of one write in any order, and a file system
// may make a new size durable before the bytes in it, or the bytes before
// the size; a put-back that is cut short in turn leaves the same kind of
// mix again. So every byte is taken one by one: it is the old contents'
// byte at that offset, the written contents' byte, or, past the end of the
// shorter of the two, a zero of a size that came before its bytes (a put-
// back that grows a shrunk file back is such a write too); and the file may
// end anywhere up to the longer of the two. Linear in the sizes, so that no
// file on disk can stall the start.
bool leftByCutRewrite(const QByteArray &now, const QByteArray &old, const QByteArray &written);

} // namespace rt
