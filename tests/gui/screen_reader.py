# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Orca screen reader as a real client of a session, its speech in a log.

speech-dispatcher runs in the foreground with a configuration of its own: a
single output module, the generic one, whose synthesis command appends each
text to a file instead of speaking it. Sound goes nowhere: the audio output
is ALSA's null device. Orca talks to that speech-dispatcher as it would to a
real one, in German.

Orca refuses to start while another Orca of the same user runs anywhere on
the machine (and would kill it when told to replace it): it asks pgrep for
the user's processes named orca. The test's Orca finds, first in its PATH, a
pgrep that looks only in its own session, which start_new_session gives it,
so that an Orca the user runs elsewhere, or the other screen-reader run
beside it, stands in no one's way. A PID namespace would hide the others as
well, but cannot be made in a chroot or a container that forbids it, where
this holds all the same.
"""

import os
import stat

from termika_gui import GuiTestFailure, Session, wait_for

# Orca's own check, `pgrep -u UID -x orca`, narrowed to the session pgrep
# runs in: that of Orca, which leads it.
PGREP_IN_OWN_SESSION = """\
#!/bin/sh
exec /usr/bin/pgrep --session 0 "$@"
"""


SPEECHD_CONF = """\
LogLevel 3
AudioOutputMethod "alsa"
AddModule "log" "sd_generic" "log.conf"
DefaultModule log
DefaultLanguage "de"
"""

# Each text on a line of its own; no chunking at punctuation, so that one
# utterance stays one line.
MODULE_CONF = """\
GenericExecuteSynth "echo \\'$DATA\\' >> {log}"
GenericDelimiters ""
GenericMaxChunkLength 100000
GenericLanguage "de" "de" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "de" "MALE1" "de"
DefaultVoice "de"
"""


class ScreenReader:
    """speech-dispatcher and Orca in session s (accessibility on), for a with
    block inside the session's."""

    def __init__(self, session):
        self.session = session
        self.log = os.path.join(session.dir, "speech.log")
        self.mark = 0
        self.processes = []

    def __enter__(self):
        try:
            self._start()
        except BaseException as failure:
            # Orca did not start or did not speak: its log says why.
            self.__exit__(type(failure), failure, failure.__traceback__)
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            for log in ("orca.log", "speechd.log"):
                text = self.session._log(log)
                print("--- %s ---\n%s" % (log, text or "(empty)"))
        self.stop()
        return False

    def stop(self):
        """Stops Orca and speech-dispatcher; the program goes on without them."""
        for proc in reversed(self.processes):
            Session._stop(proc)
        self.processes = []

    def _start(self):
        s = self.session
        conf = os.path.join(s.dir, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(conf, "modules", "log.conf"), "w") as f:
            f.write(MODULE_CONF.format(log=self.log))
        with open(os.path.join(s.dir, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\n")
        logs = os.path.join(s.dir, "speechd-logs")
        os.mkdir(logs)
        self.processes.append(s._spawn(["speech-dispatcher", "--run-single", "--timeout", "0",
                                     "--config-dir", conf, "--log-dir", logs,
                                        "--module-dir", "/usr/lib/speech-dispatcher-modules"],
                                       log="speechd.log"))
        tools = os.path.join(s.dir, "orca-tools")
        os.mkdir(tools)
        pgrep = os.path.join(tools, "pgrep")
        with open(pgrep, "w") as f:
            f.write(PGREP_IN_OWN_SESSION)
        os.chmod(pgrep, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        env = dict(s.env)
        env["LANGUAGE"] = "de"
        env["PATH"] = tools + os.pathsep + env["PATH"]
        self.processes.append(s._spawn(["orca"], env=env, log="orca.log"))
        # Orca greets once it is listening.
        self.wait_for_phrase("Bildschirmleser an.")

    def spoken(self):
        """Everything said so far, one utterance a line, without trailing blanks
        of the line itself."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def since_mark(self):
        return self.spoken()[self.mark:]

    def set_mark(self):
        self.mark = len(self.spoken())

    def wait_for_phrase(self, *phrases):
        """Waits until the phrases have been said in this order since the
        mark; returns what was said, and sets the mark after the last one."""
        def found():
            said = self.since_mark()
            at = 0
            for phrase in phrases:
                while at < len(said) and said[at] != phrase:
                    at += 1
                if at == len(said):
                    return None
                at += 1
            return said[:at]
        try:
            said = wait_for("the phrases %r" % (phrases,), found)
        except GuiTestFailure:
            raise GuiTestFailure("Orca does not say %r but %r" % (phrases, self.since_mark()))
        self.mark += len(said)
        return said
