// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A fault injector for the save path, loaded with LD_PRELOAD into a test
// process. It wraps write, fdatasync, fsync, close and rename and, on the
// Nth call that concerns a matching file, makes that call fail with an
// errno or kills the process with SIGKILL before, in the middle of or after
// it. Every other call goes straight through. Switched by the environment:
//
//   TERMIKA_FAULT_CALL    write | fdatasync | fsync | close | rename
//                         | sync (fsync and fdatasync counted together)
//   TERMIKA_FAULT_ACTION  EIO | ENOSPC | ENXIO | kill-before | kill-mid | kill-after
//                         | skip (the call returns 0 and does nothing: a sync
//                         dropped, for the power-cut check's self-test)
//                         | lost (for rename: the file goes where nobody sees
//                         it again, as on a disk detached meanwhile, and the
//                         call reports success)
//                         (kill-mid: write half of the buffer, then die)
//   TERMIKA_FAULT_NTH     which matching call, counting from 1 (default 1)
//   TERMIKA_FAULT_MATCH   a text the file's path must contain
//                         (default "/.begriffe.txt.termika-", the save's temporary
//                         file, not the copy of unsaved changes beside it;
//                         for rename the old name is looked at)
//
// Without TERMIKA_FAULT_CALL the shim does nothing at all.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

enum class Action { None, Fail, KillBefore, KillMid, KillAfter, Skip, Lost };

struct Plan
{
    const char *call = nullptr;
    Action action = Action::None;
    int error = 0;
    long nth = 1;
    const char *match = "/.begriffe.txt.termika-";
};

Plan readPlan()
{
    Plan plan;
    plan.call = std::getenv("TERMIKA_FAULT_CALL");
    const char *action = std::getenv("TERMIKA_FAULT_ACTION");
    if (!plan.call || !action)
        return plan;
    const struct
    {
        const char *name;
        Action action;
        int error;
    } actions[] = {
        {"EIO", Action::Fail, EIO},       {"ENOSPC", Action::Fail, ENOSPC},
        {"ENXIO", Action::Fail, ENXIO},   {"kill-before", Action::KillBefore, 0},
        {"kill-mid", Action::KillMid, 0}, {"kill-after", Action::KillAfter, 0},
        {"skip", Action::Skip, 0},        {"lost", Action::Lost, 0},
    };
    for (const auto &a : actions) {
        if (std::strcmp(a.name, action) == 0) {
            plan.action = a.action;
            plan.error = a.error;
        }
    }
    if (const char *nth = std::getenv("TERMIKA_FAULT_NTH"))
        plan.nth = std::strtol(nth, nullptr, 10);
    if (const char *match = std::getenv("TERMIKA_FAULT_MATCH"))
        plan.match = match;
    return plan;
}

const Plan &plan()
{
    static const Plan thePlan = readPlan();
    return thePlan;
}

std::atomic<long> matchingCalls{0};

bool pathMatches(const char *path)
{
    return path && std::strstr(path, plan().match) != nullptr;
}

bool fdMatches(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return pathMatches(target);
}

// True when this call is the one the plan strikes at.
bool strikes(const char *call, bool concernsMatch)
{
    const Plan &p = plan();
    const bool isSync = std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0;
    if (p.action == Action::None || !concernsMatch
        || (std::strcmp(p.call, call) != 0 && !(isSync && std::strcmp(p.call, "sync") == 0)))
        return false;
    return ++matchingCalls == p.nth;
}

[[noreturn]] void die()
{
    ::raise(SIGKILL);
    std::abort();
}

template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Runs the real call under the plan's action: the result of the real call,
// or -1 with the planned errno.
template<typename Real>
auto underPlan(Real real) -> decltype(real())
{
    switch (plan().action) {
    case Action::Fail:
        errno = plan().error;
        return -1;
    case Action::Skip:
        return 0;
    case Action::KillBefore:
        die();
    case Action::KillAfter: {
        real();
        die();
    }
    case Action::None:
    case Action::KillMid:
    case Action::Lost:
        break;
    }
    return real();
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *buf, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (!strikes("write", plan().action != Action::None && fdMatches(fd)))
        return real(fd, buf, count);
    if (plan().action == Action::KillMid) {
        real(fd, buf, count / 2);
        die();
    }
    return underPlan([&] { return real(fd, buf, count); });
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    if (!strikes("fdatasync", plan().action != Action::None && fdMatches(fd)))
        return real(fd);
    return underPlan([&] { return real(fd); });
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    if (!strikes("fsync", plan().action != Action::None && fdMatches(fd)))
        return real(fd);
    return underPlan([&] { return real(fd); });
}

int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    if (!strikes("close", plan().action != Action::None && fdMatches(fd)))
        return real(fd);
    // A close that fails with EIO has still released the descriptor.
    if (plan().action == Action::Fail) {
        real(fd);
        errno = plan().error;
        return -1;
    }
    return underPlan([&] { return real(fd); });
}

int rename(const char *oldpath, const char *newpath)
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    if (!strikes("rename", pathMatches(oldpath)))
        return real(oldpath, newpath);
    if (plan().action == Action::Lost)
        return ::unlink(oldpath);
    return underPlan([&] { return real(oldpath, newpath); });
}

} // extern "C"
