// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;

namespace desktop {

// Tells the X11 desktop that the launch with this startup id is done: its
// busy cursor or spinning entry stops. The toolkit does so for a window it
// shows; a start that only brought another run's window up has none.
void endStartupFeedback(const QByteArray &startupId);

} // namespace desktop
