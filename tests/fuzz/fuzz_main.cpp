// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A libFuzzer target: any bytes to the check TERMIKA_FUZZ_CHECK (a
// function QString (const QByteArray &), see termika_fuzz_target in
// CMakeLists.txt), under AddressSanitizer and UBSan with the toolkit's
// bounds checks on. A check returns what went wrong, or an empty text.
//
// The inputs go to a work directory of their own, memory-backed where it
// can be, which serves as the program's drive and holds its state
// directory; the process keeps its current directory, so that relative
// corpus paths, crash files and the logs of -jobs stay where libFuzzer was
// started. A watchdog process removes the work directory when the fuzzer
// ends, by a fault as well.

#include "drive_path.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

QString TERMIKA_FUZZ_CHECK(const QByteArray &bytes);

namespace {

QByteArray workDir;

void removeWorkDir()
{
    QDir(QFile::decodeName(workDir)).removeRecursively();
}

// Waits in a process of its own until the fuzzer is gone (its end of the
// pipe closes however it ends), then removes the work directory.
void startWatchdog()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("termika fuzz watchdog");
        std::abort();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        // Out of the fuzzer's process group: an interrupt from the terminal
        // ends the fuzzer, not the watchdog.
        ::setsid();
        char byte;
        while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {}
        removeWorkDir();
        ::_exit(0);
    }
    ::close(fds[0]);
    if (pid < 0) {
        std::perror("termika fuzz watchdog");
        std::abort();
    }
}

} // namespace

// The checks keep nothing from one input to the next. What grew over a
// long job (to about 1 GB in 1.5 million inputs) was AddressSanitizer's
// own memory: the quarantine, which holds back the freed memory of earlier
// inputs (256 MB by default), and the depot of allocation stacks, which
// keeps every stack it has seen. The fast unwinder walks Qt's
// code without frame pointers and picks up stale words from its stack
// frames, so almost every stack is new and the depot never stops growing.
// One input frees at most a few megabytes, so 16 MB of quarantine still
// keeps several inputs' memory poisoned; a report then names the access
// without the allocation's stack, which a replay of the saved input with
// ASAN_OPTIONS=malloc_context_size=30 shows. ASAN_OPTIONS set by the
// caller win.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=0";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *base = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp";
    workDir = QByteArray(base) + "/termika-fuzz-XXXXXX";
    if (!::mkdtemp(workDir.data())) {
        std::perror("termika fuzz work directory");
        std::abort();
    }
    rt::setDriveDirectory(QFile::decodeName(workDir));
    qputenv("XDG_STATE_HOME", workDir + "/state");
    startWatchdog();
    std::atexit(removeWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString fault = TERMIKA_FUZZ_CHECK(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
