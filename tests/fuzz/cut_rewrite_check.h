// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;

// Plays a rewrite in place cut short, on a disk that keeps any of a write's
// sectors and its new size before or after its bytes, from the bytes (old
// contents, new contents, a script), and asks the start's recognition about
// every file so made, and about one with a byte that no cut rewrite leaves.
// Returns what went wrong, or an empty text when nothing did.
QString cutRewriteFault(const QByteArray &input);
