// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QDateTime;
class QString;
class RecordTable;

namespace rt {
struct CutRewrite;
}

// The recovery copy of the unsaved table: written after every committed
// change, in the data file's format, beside the data file as
// .begriffe.txt.ungespeichert or, where its directory takes no new file,
// others could remove or replace it there (rt::directoryKeepsOwnFiles()) or
// that name is not free for the user, in the user's state directory. A run
// that ends in order removes it; one that is killed, crashes or loses its
// display leaves it for the next start to offer. Only a copy that is the
// user's own regular file counts: whatever someone else put under its name
// is neither offered, nor written through, nor removed.

bool recoveryCopyExists();

// When the copy that is offered was written.
QDateTime recoveryCopyTime();

// Loads the copy into the (empty) table, raising run-time errors as
// readDataFile() does.
void readRecoveryCopy(RecordTable &table);

// Moves a copy that could not be read out of the way, under a name that says
// so and that no earlier damaged copy has (….beschaedigt, ….beschaedigt.2
// …); that name. One that cannot be moved stays where it is, and nothing of
// the run writes over it or removes it: then its own name. Empty when there
// is no copy.
QString putRecoveryCopyAside();

// True when the copy was written. One that cannot be written never stops the
// editing: the data file stays what a save writes, and the user is asked
// about saving as ever.
bool writeRecoveryCopy(const RecordTable &table);

void removeRecoveryCopy();

// At the start of the run that holds the data file alone: what saves cut
// short left behind of it and of the copy, a rewrite in place cut short
// settled.
void removeLeftovers();

// What removeLeftovers() found of a rewrite in place cut short and did
// about it, once: the start tells it once, and only what it found and did;
// Nothing when the clean-up did not run.
rt::CutRewrite takeCutRewriteFound();
