// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bus_thread.h"

#include <QThread>

namespace desktop {

// Jobs are gathered by add before start hands the whole list to one thread, which reads it without
// a lock, so nothing may be added afterwards.
BusThread::BusThread() = default;

BusThread::~BusThread()
{
    if (m_thread)
        m_thread->wait();
}

void BusThread::add(std::function<void()> job)
{
    m_jobs.push_back(std::move(job));
}

void BusThread::start()
{
    m_thread.reset(QThread::create([this] {
        for (const auto &job : m_jobs)
            job();
    }));
    m_thread->start();
}

} // namespace desktop
