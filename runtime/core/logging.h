// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// The program's log, for a bug report: every category is off but for
// warnings unless QT_LOGGING_RULES switches it on; "termika.*=true" shows
// them all, the decisions (info) and the details (debug) included.
//
// termika.lock   the claim: taken, refused and why, unguarded
// termika.copy   the copy of unsaved changes: written where, or not; a
//                damaged one put aside
// termika.save   how a save went: replaced by rename, rewritten in place
//                with or without backup, a cut rewrite undone or kept,
//                leftovers removed
// termika.start  the start: the toolkit's German texts; the module for the
//                boxes under GNOME
// termika.bus    the session bus: a run that cannot offer itself there,
//                so that a second start says the file is open instead
//                of bringing this window up
//
// A warning says that a guarantee was given up: a backup, a put-back, a
// time of change, the German texts.
namespace rt {
Q_DECLARE_LOGGING_CATEGORY(lcClaim)
Q_DECLARE_LOGGING_CATEGORY(lcCopy)
Q_DECLARE_LOGGING_CATEGORY(lcSave)
Q_DECLARE_LOGGING_CATEGORY(lcStart)
Q_DECLARE_LOGGING_CATEGORY(lcBus)
} // namespace rt
