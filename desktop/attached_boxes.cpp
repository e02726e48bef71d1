// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "attached_boxes.h"

#include "logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

// Where the module lies relative to the program: the same way in the build
// and in the installed tree.
QByteArray modulePath()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath()) + "/" TERMIKA_MODULE_DIR "/" TERMIKA_BOXES_MODULE;
}

// Only a module that nobody but its owner, root or the user, can have
// written is run. It is loaded through the descriptor that was checked, so
// that the file cannot be exchanged between the check and the load.
void *loadModule(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status
    {
    };
    void *module = nullptr;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_uid == 0 || status.st_uid == ::getuid())
        && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        module = ::dlopen(("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    return module;
}

} // namespace

void attachBoxesToTheirWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    const QByteArray path = modulePath();
    void *const module = loadModule(path);
    using Attach = void (*)();
    const auto attach = module ? reinterpret_cast<Attach>(::dlsym(module, "termika_attach_boxes")) : nullptr;
    if (!attach) {
        qCWarning(rt::lcStart) << "the message boxes are not attached to their window under GNOME: the module"
                               << QFile::decodeName(path) << "is missing or writable by others";
        return;
    }
    attach();
}

} // namespace desktop
