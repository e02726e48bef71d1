// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_error.h"

#include <cerrno>

namespace rt {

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
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EEXIST:
    case EINVAL:
        return err::PathFileAccessError;
    case EIO:
    default:
        return err::DeviceIoError;
    }
}

QString errorDescription(int number)
{
    switch (number) {
    case err::Overflow:
        return QStringLiteral("Überlauf");
    case err::SubscriptOutOfRange:
        return QStringLiteral("Index außerhalb des gültigen Bereichs");
    case err::FileNotFound:
        return QStringLiteral("Datei nicht gefunden");
    case err::DeviceIoError:
        return QStringLiteral("Ein-/Ausgabefehler des Geräts");
    case err::DiskFull:
        return QStringLiteral("Datenträger voll");
    case err::InputPastEndOfFile:
        return QStringLiteral("Einlesen hinter Dateiende");
    case err::PermissionDenied:
        return QStringLiteral("Zugriff verweigert");
    case err::DiskNotReady:
        return QStringLiteral("Datenträger nicht bereit");
    case err::PathFileAccessError:
        return QStringLiteral("Fehler beim Zugriff auf Pfad/Datei");
    case err::PathNotFound:
        return QStringLiteral("Pfad nicht gefunden");
    case err::InvalidPropertyValue:
        return QStringLiteral("Unzulässiger Eigenschaftswert");
    case err::InvalidPropertyArrayIndex:
        return QStringLiteral("Unzulässiger Index für ein Eigenschaftsfeld");
    default:
        return QStringLiteral("Anwendungs- oder objektdefinierter Fehler");
    }
}

} // namespace rt
