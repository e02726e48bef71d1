// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_error.h"

#include <cerrno>

namespace rt {

// Turns failed system calls into exceptions that carry a number, and such numbers into German
// text. raiseErrno() takes errno as it stands, maps it through errorFromErrno() and throws through
// raiseError(). A caller that closes a descriptor after the failed call must therefore put errno
// back first, as InputFile's constructor does.
const char *RuntimeError::what() const noexcept
{
    return "run-time error";
}

void raiseError(int number)
{
    throw RuntimeError(number);
}

void raiseErrno()
{
    raiseError(errorFromErrno(errno));
}

int errorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return err::FileNotFound;
    case ENOTDIR:
        return err::PathNotFound;
    // openOwnFile() sets EPERM itself when what it opened is not the user's own regular file, so
    // that refusal becomes 70 too.
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::DiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
        return err::DiskNotReady;
    // InputFile's constructor sets EISDIR for a directory and EINVAL for a FIFO or device, so both
    // become 75 although the open succeeded.
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EEXIST:
    case EINVAL:
        return err::PathFileAccessError;
    case EIO:
    // An errno value not listed above, 0 included, becomes 57, a number errorDescription() has a
    // text for.
    default:
        return err::DeviceIoError;
    }
}

QString errorDescription(int number)
{
    switch (number) {
    case err::Overflow:
        return QStringLiteral("Eine Zahl ist über den Bereich hinausgewachsen, den das Programm für sie hat.");
    case err::SubscriptOutOfRange:
        return QStringLiteral("Das Programm hat einen Eintrag außerhalb seiner Tabelle (1 bis 50) angesprochen.");
    case err::FileNotFound:
        return QStringLiteral("Die Datei ist nicht vorhanden.");
    case err::DeviceIoError:
        return QStringLiteral("Beim Lesen oder Schreiben hat der Datenträger einen Fehler gemeldet.");
    case err::DiskFull:
        return QStringLiteral("Der Datenträger ist voll.");
    case err::InputPastEndOfFile:
        return QStringLiteral("Die Datei endet, bevor alles gelesen ist, was in ihr stehen müsste.");
    case err::PermissionDenied:
        return QStringLiteral("Die Datei oder ihr Ordner ist schreibgeschützt, oder das Recht zum Zugriff fehlt.");
    case err::DiskNotReady:
        return QStringLiteral("Der Datenträger ist nicht bereit.");
    case err::PathFileAccessError:
        return QStringLiteral("Auf den Namen kann nicht als Datei zugegriffen werden.");
    case err::PathNotFound:
        return QStringLiteral("Der Pfad zur Datei führt nicht in einen Ordner.");
    case err::InvalidPropertyValue:
        return QStringLiteral("Ein Steuerelement des Fensters hat einen Wert bekommen, den es nicht annimmt.");
    case err::InvalidPropertyArrayIndex:
        return QStringLiteral("Das Programm hat einen Eintrag der Liste angesprochen, den es nicht gibt.");
    // A number without a case ends here, so a constant added to err needs its own case above to be
    // explained.
    default:
        return QStringLiteral("Das Programm ist auf einen Fehler gestoßen, den es nicht kennt.");
    }
}

} // namespace rt
