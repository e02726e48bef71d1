// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class RecordTable;

// The copy of the unsaved table: written after every committed change, in
// the data file's format, beside the data file as .begriffe.txt.ungespeichert
// or, where its directory takes no new file, in the user's state directory.
// A run that ends in order removes it; one that is killed, crashes or loses
// its display leaves it for the next start to offer.

bool sicherung_vorhanden();

// Loads the copy into the (empty) table, raising run-time errors as
// datei_lesen() does.
void sicherung_lesen(RecordTable &tabelle);

// A copy that cannot be written never stops the editing: the data file
// stays what a save writes, and the user is asked about saving as ever.
void sicherung_schreiben(const RecordTable &tabelle);

void sicherung_loeschen();

// At the start of the run that holds the data file alone: what saves cut
// short left behind of it and of the copy.
void reste_entfernen();
