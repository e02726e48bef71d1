# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Orca screen reader as a real client of a session, its speech in a log.

speech-dispatcher runs in the foreground with a configuration of its own: a
single output module, the generic one, whose synthesis command appends each
text to a file instead of speaking it. Sound goes nowhere: the audio output
is ALSA's null device. Orca talks to that speech-dispatcher as it would to a
real one, in German.

Orca refuses to start while another Orca of the same user runs (and would
kill it when told to replace it), so sessions on one machine take turns
through a lock file.
"""

import fcntl
import os
import time

from termika_gui import STEP_TIMEOUT, GuiTestFailure, Session, wait_for

LOCK_PATH = "/tmp/termika-orca-%d.lock" % os.getuid()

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
        self.lock = None

    def __enter__(self):
        self.lock = open(LOCK_PATH, "w")
        deadline = time.monotonic() + 6 * STEP_TIMEOUT
        while True:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    self.lock.close()
                    raise GuiTestFailure("Ein anderer Orca-Test läuft zu lange")
                time.sleep(0.2)
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            for log in ("orca.log", "speechd.log"):
                text = self.session._log(log)
                if text:
                    print("--- %s ---\n%s" % (log, text))
        self.stop()
        return False

    def stop(self):
        """Stops Orca and speech-dispatcher; the program goes on without them."""
        for proc in reversed(self.processes):
            Session._stop(proc)
        self.processes = []
        if self.lock:
            self.lock.close()
            self.lock = None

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
        env = dict(s.env)
        env["LANGUAGE"] = "de"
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
            said = wait_for("die Ansage %r" % (phrases,), found)
        except GuiTestFailure:
            raise GuiTestFailure("Orca sagt nicht %r, sondern %r" % (phrases, self.since_mark()))
        self.mark += len(said)
        return said
