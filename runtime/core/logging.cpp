// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logging.h"

namespace rt {
// Defines once each category that the header declares; the string is what logging rules match, the
// level the lowest enabled by default.
Q_LOGGING_CATEGORY(lcClaim, "termika.lock", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCopy, "termika.copy", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSave, "termika.save", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStart, "termika.start", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBus, "termika.bus", QtWarningMsg)
} // namespace rt
