// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;

namespace rt {

// The data file's 8-bit text is code page 1252. Every byte decodes to one
// character and encodes back to the same byte, the five bytes the code page
// leaves undefined included. A character the code page cannot hold is
// written as "?", one per UTF-16 unit.
QByteArray encodeCp1252(const QString &text);
QString decodeCp1252(const QByteArray &bytes);

} // namespace rt
