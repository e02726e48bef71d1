// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scripted_dialogs.h"

#include <QStringList>

// The window's texts as the tests expect them, written once: the buttons'
// captions in each state and the question every end with changes asks.

// The modes by their number, for naming rows of test tables.
inline const char *const modeName[3] = {"Erfassen", "Ändern", "Löschen"};

// The captions of a pending operation, by mode.
inline const QStringList pendingEnde = {"&Erfasste Daten übernehmen", "Änderung übern&ehmen", "Löschung vorn&ehmen"};
inline const QStringList pendingAbbrechen = {"Erfassung &abbrechen", "Änderung &abbrechen", "Löschung &abbrechen"};

// The captions while nothing is pending.
inline const QString idleEnde = QStringLiteral("&Ende");
inline const QString idleAbbrechen = QStringLiteral("Programm &abbrechen");

inline const ScriptedDialogs::Shown saveQuestion =
    box(QStringLiteral("Sollen die Datensätze gespeichert werden"), rt::OkCancel, QStringLiteral("Sätze speichern"));
