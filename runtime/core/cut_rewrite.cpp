// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cut_rewrite.h"

#include <QByteArray>

#include <algorithm>

namespace rt {

bool leftByCutRewrite(const QByteArray &now, const QByteArray &old, const QByteArray &written)
{
    if (now.size() > std::max(old.size(), written.size()))
        return false;
    const char *const bytes = now.constData();
    for (qsizetype i = 0; i < now.size(); ++i) {
        const bool oldByte = i < old.size() ? bytes[i] == old.at(i) : bytes[i] == '\0';
        if (!oldByte && !(i < written.size() && bytes[i] == written.at(i)))
            return false;
    }
    return true;
}

} // namespace rt
