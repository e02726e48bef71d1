// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;

// Takes the bytes as the line of a lock file that another run holds, as the
// start reads it for its "already open" box. A holder that is known must
// name a user, a machine and a time that the box can show on its line, and
// must come back unchanged from the line it would write itself. Returns
// what went wrong, or an empty text when nothing did.
QString holderLineFault(const QByteArray &bytes);
