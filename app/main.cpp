// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "application_start.h"
#include "attached_boxes.h"
#include "bus_thread.h"
#include "colour_scheme.h"
#include "command_line.h"
#include "data_file.h"
#include "dialogs.h"
#include "frm_termika.h"
#include "program_setup.h"
#include "recovery_copy.h"
#include "session_end.h"
#include "single_instance.h"

#include <QApplication>

namespace {

constexpr int ExitAlreadyOpen = 1;

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("termika"));
    QApplication::setApplicationVersion(QStringLiteral(TERMIKA_VERSION));
    // Help, the version and a command line that is not understood are
    // answered before the application looks for a display.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.answered)
        return commandLine.status;
    const auto app = desktop::openApplication(argc, argv, noDisplayMessage());
    // The application id: desktop file, icon, metainfo and the name on the
    // session bus all follow it.
    QApplication::setDesktopFileName(QStringLiteral(TERMIKA_APP_ID));
    setUpProgram();
    desktop::attachBoxesToTheirWindow();

    // The start, in this order:
    // 1. The data file's name is fixed for the run: the file that is loaded
    //    is the one that is saved.
    // 2. The run claims the file. Held: it edits alone. Unguarded: no lock
    //    could be had anywhere, and it edits as it always did. Refused: a
    //    living run holds the file; that run is brought to the front, or,
    //    when it ended meanwhile (a start during its last save), the file
    //    is claimed again; otherwise the user is told who holds it and how
    //    to open it anyway (--trotzdem). A run opened with --trotzdem claims
    //    nothing: it only marks that it is there, so that every later start
    //    is refused while it runs, and it is not on the session bus, where
    //    the name belongs to the file's editor.
    // 3. Only under Held, when no other run can be in the middle of a save:
    //    the clean-up of what cut saves left. It alone settles a rewrite in
    //    place that was cut short, and keeps what it found and did.
    // 4. The window's first activation tells that where the user must know
    //    it, then loads the file, or offers the recovery copy a run left
    //    (frmTermika::daten_laden).
    fixDataFilePath();
    desktop::SingleInstance instance(dataFilePath());
    if (commandLine.anyway) {
        instance.openAnyway();
    } else {
        rt::FileClaim::Result claimed = instance.claim();
        if (claimed == rt::FileClaim::Result::Refused) {
            if (instance.bringOtherRunToFront())
                return 0;
            claimed = instance.claim();
        }
        if (claimed == rt::FileClaim::Result::Refused) {
            rt::showMessage(alreadyOpenMessage(instance.holder()), rt::OkButton);
            return ExitAlreadyOpen;
        }
        if (claimed == rt::FileClaim::Result::Held)
            removeLeftovers();
    }

    // On the session bus, beside the window's start: the desktop's colours
    // first, which the first frame should show, then the run's own name, for
    // which a later start waits. A run that only brought another window up
    // never asks for the colours.
    desktop::ColourScheme colours;
    desktop::BusThread bus;
    bus.add([&colours] { colours.readFromBus(); });
    bus.add([&instance] { instance.offerOnBus(); });
    bus.start();
    frmTermika form;
    instance.setWindow(&form);
    desktop::askBeforeSessionEnds(form);
    return rt::run(form);
}
