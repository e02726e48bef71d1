// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;

namespace rt {
struct ClaimHolder;
}

// What the program settles for its whole run before its window is built:
// the title of message boxes without one of their own, German for the
// toolkit's own texts, and the dialog face at 8 points as the default
// window font (the list and the message boxes show it, every other control
// sets its own size).
void setUpProgram();

// What a start is told that finds the glossary open in another window: who
// holds it, where that is known, and how to open it anyway.
QString alreadyOpenMessage(const rt::ClaimHolder &holder);

// What a start is told that finds no graphical session to show its window in.
QString noDisplayMessage();
