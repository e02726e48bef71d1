// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the command line asks of a start. Help, the version and a command
// line that cannot be understood are answered here, on standard output or
// standard error and in German, before any window or display is needed; a
// start that goes on learns whether it opens the glossary without the claim
// (--trotzdem). The toolkit's own options (-platform and the like) are let
// through for the application to take.
struct CommandLine
{
    // Set when the start is answered: the status to end with.
    bool answered = false;
    int status = 0;
    bool anyway = false;
};

// The status of a start whose command line names an option the program does
// not know, or an argument it takes none of.
constexpr int ExitUsage = 64;

// Reads the command line; the application's name and version must be set.
CommandLine readCommandLine(int argc, char **argv);
