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

// The recovery copies of unsaved tables, one per run: each run writes its
// own after every committed change, in the data file's format, named after
// the run (rt::runName()): beside the data file as
// .begriffe.txt.ungespeichert.<run> or, where its directory takes no new
// file, others could remove or replace it there
// (rt::directoryKeepsOwnFiles()), that name is not free for the user, or
// the directory lies on a network or FUSE file system (whose locks other
// machines do not see), in the user's state directory. The run holds its
// copy with an OFD lock while it runs (rt::writeHeldOwnFile()), so that a
// copy whose lock is free is one whose run has ended. A run that ends in order removes its
// own; one that is killed, crashes or loses its display leaves it for a
// later start to offer. Only a copy that is the user's own regular file
// counts: whatever someone else put under its name is neither offered, nor
// written through, nor removed. A copy under the single name that runs of
// the earlier version left (.begriffe.txt.ungespeichert) is offered as an
// ended run's.

// Chooses the copy that the start offers: the newest of the user's own
// copies whose run has ended (whose lock is free), which this run holds from
// then on, so that no other start offers it meanwhile. A run's copy on a
// file system whose locks this machine cannot see is offered only when this
// machine wrote it. False when there is none; a copy whose run still lives
// is never offered.
bool offerRecoveryCopy();

// When the copy that is offered was written.
QDateTime recoveryCopyTime();

// Loads the offered copy into the (empty) table, raising run-time errors as
// readDataFile() does. A copy that loads is this run's to keep: it stays
// until this run's own copy holds its records (the next writeRecoveryCopy())
// or the run ends in order.
void readRecoveryCopy(RecordTable &table);

// Moves the offered copy that could not be read out of the way, under a
// name that says so and that no earlier damaged copy has (….beschaedigt,
// ….beschaedigt.2 …); that name. One that cannot be moved stays where it
// is, and nothing of the run writes over it or removes it: then its own
// name. Empty when no copy is offered.
QString putRecoveryCopyAside();

// Writes this run's own copy, through a new file that is locked before it
// takes the name, and then removes a copy that this run loaded, whose
// records are in its own now. True when the copy was written. One that
// cannot be written never stops the editing: the data file stays what a
// save writes, and the user is asked about saving as ever.
bool writeRecoveryCopy(const RecordTable &table);

// This run's own copy, as last written; empty before the first.
QString ownRecoveryCopy();

// No to the restore question: removes the offered copy, and no other.
void removeOfferedRecoveryCopy();

// The run's end: removes its own copy and one it loaded, no other run's.
void removeRecoveryCopy();

// At the start of the run that holds the data file alone: what saves cut
// short left behind of it and of the copies of ended runs, a rewrite in
// place cut short settled.
void removeLeftovers();

// What removeLeftovers() found of a rewrite in place cut short and did
// about it, once: the start tells it once, and only what it found and did;
// Nothing when the clean-up did not run.
rt::CutRewrite takeCutRewriteFound();
