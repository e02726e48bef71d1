// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;

// Puts the bytes beside the data file as the recovery copy that a killed
// run left, and takes it up the way the start does when the user answers
// Ja: the copy must be found and dated, and loads either to records or to
// one of the errors a damaged file may cause (62, 9). A damaged copy must be
// put aside whole and not be offered again; restored records must survive
// the next committed change's copy and the save, and an orderly end must
// leave no copy behind. Returns what went wrong, or an empty text when
// nothing did.
QString restoringFault(const QByteArray &bytes);
