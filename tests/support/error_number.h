// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "runtime_error.h"

#include <functional>

// The number of the run-time error that the call raises, 0 when none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const rt::RuntimeError &e) {
        return e.number();
    }
    return 0;
}
