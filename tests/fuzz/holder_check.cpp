// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "holder_check.h"

#include "file_claim.h"
#include "program_setup.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace {

// A machine's name has no blanks and no control characters; one with a
// line break would put a line of the writer's choosing into the box.
bool namesOneLine(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool sameHolder(const rt::ClaimHolder &a, const rt::ClaimHolder &b)
{
    return a.known == b.known && a.pid == b.pid && a.uid == b.uid && a.host == b.host && a.since == b.since
           && a.alive == b.alive;
}

} // namespace

QString holderLineFault(const QByteArray &bytes)
{
    const std::optional<rt::ClaimHolder> holder = rt::parseHolderLine(bytes);
    // The start shows the box for a holder it could not read as well.
    const QString message = alreadyOpenMessage(holder.value_or(rt::ClaimHolder()));
    if (!holder || !holder->known)
        return QString();
    if (!namesOneLine(holder->host))
        return QStringLiteral("a known holder's machine is not a plain name");
    if (!holder->since.isValid() || !holder->alive.isValid())
        return QStringLiteral("a known holder has no time");
    if (!message.contains(holder->userName()) || !message.contains(holder->host))
        return QStringLiteral("the box does not name the holder's user and machine");
    const std::optional<rt::ClaimHolder> again = rt::parseHolderLine(rt::holderLine(*holder));
    if (!again || !sameHolder(*holder, *again))
        return QStringLiteral("a known holder's own line names another holder");
    return QString();
}
