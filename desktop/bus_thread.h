// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace desktop {

// What a run does on the session bus (the portal's colour scheme, its own
// name), in one thread of its own and in the order given: reaching the bus
// takes a few milliseconds that the window's start need not wait for. The
// answers come back to the program's thread as queued calls. Waits for the
// thread when it goes.
class BusThread
{
public:
    BusThread();
    ~BusThread();

    void add(std::function<void()> job);
    void start();

private:
    std::vector<std::function<void()>> m_jobs;
    std::unique_ptr<QThread> m_thread;
};

} // namespace desktop
