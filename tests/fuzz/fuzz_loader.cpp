// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as begriffe.txt, loaded by the field reader
// and the loader (see load_check.h), under AddressSanitizer and UBSan.

#include "load_check.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray workDir;

void removeWorkDir()
{
    QDir(QFile::decodeName(workDir)).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Memory-backed when it can be: every input is written and loaded.
    const char *base = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp";
    workDir = QByteArray(base) + "/termika-fuzz-XXXXXX";
    if (!::mkdtemp(workDir.data()) || ::chdir(workDir.constData()) != 0) {
        std::perror("termika fuzz work directory");
        std::abort();
    }
    std::atexit(removeWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString fault = loadingFault(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "loading fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
