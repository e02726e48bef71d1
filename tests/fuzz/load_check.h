// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;

// Puts the bytes in the current directory as begriffe.txt and loads them
// the ways the program can: field by field through the field reader, then
// into the table through the loader. Loading must end with records or with
// one of the errors a damaged file may cause (62 input past end, 9 a
// fifty-first record); loaded records must be written back and read again
// unchanged. Returns what went wrong, or an empty text when nothing did.
// Crashes and reads past a buffer are left to the sanitizers to catch.
QString loadingFault(const QByteArray &bytes);
