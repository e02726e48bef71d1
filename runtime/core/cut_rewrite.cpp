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
    // Neither the rewrite nor a put-back makes the file shorter than the
    // shorter of the two, so only past that end can a size have grown
    // before its bytes.
    const qsizetype grown = std::min(old.size(), written.size());
    const char *const bytes = now.constData();
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (!(i < old.size() && bytes[i] == old.at(i)) && !(i < written.size() && bytes[i] == written.at(i))
            && !(i >= grown && bytes[i] == '\0'))
            return false;
    }
    return true;
}

} // namespace rt
