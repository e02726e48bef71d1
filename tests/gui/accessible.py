# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Reads the program through the accessibility bus, as a screen reader does.

pyatspi finds the bus through the session bus of the environment it is
imported in, so the session's environment is put in place first.
"""

import os

from termika_gui import GuiTestFailure, wait_for

_pyatspi = None


def _atspi(env):
    global _pyatspi
    if _pyatspi is None:
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"):
            if name in env:
                os.environ[name] = env[name]
            else:
                os.environ.pop(name, None)
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


def application(env, pid):
    """The program's accessible application object, once it is on the bus."""
    pyatspi = _atspi(env)

    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None
    return wait_for("Termika on the accessibility bus", probe)


def _fresh(acc):
    # The program changes its controls all the time; never trust a cache.
    try:
        acc.clear_cache()
    except Exception:
        pass
    return acc


def children(acc):
    _fresh(acc)
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def descendants(acc):
    for child in children(acc):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(acc):
    return acc.getRoleName()


def find(root, name, role_name=None):
    """The first descendant with this accessible name (and role)."""
    for acc in descendants(root):
        if acc.name == name and (role_name is None or role(acc) == role_name):
            return acc
    return None


def find_all(root, role_name):
    return [acc for acc in descendants(root) if role(acc) == role_name]


def list_items(lst):
    if lst is None:
        return None
    return [item.name for item in children(lst)]


def windows(app):
    """The program's top-level windows as (title, accessible). A box that
    closes while the windows are listed is left out, not an error."""
    found = []
    try:
        listed = children(app)
    except Exception:
        return found
    for w in listed:
        try:
            if w is not None:
                found.append((w.name, w))
        except Exception:
            continue
    return found


def texts(acc):
    """All static texts below acc."""
    result = []
    for item in descendants(acc):
        if role(item) == "label":
            result.append(item.name)
    return result


def do_action(acc, action_name):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        raise GuiTestFailure("%r has no action %r, only %r" % (acc.name, action_name, names))
    action.doAction(names.index(action_name))


def states(acc):
    return acc.getState()


def relation_targets(acc, relation_type):
    """(role, name) of the targets of acc's relations of that type."""
    found = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == relation_type:
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                found.append((role(target), target.name))
    return found


def text_of(acc):
    text = _fresh(acc).queryText()
    return text.getText(0, text.characterCount)


class EventLog:
    """The program's events as a screen reader receives them, in order, as
    (type, role, name, detail1). Events are delivered while the log is read."""

    def __init__(self, env, types):
        self._pyatspi = _atspi(env)
        self._types = list(types)
        self.events = []
        for event_type in self._types:
            self._pyatspi.Registry.registerEventListener(self._record, event_type)

    def _record(self, event):
        try:
            self.events.append((event.type, role(event.source), event.source.name, event.detail1))
        except Exception:
            # The source may be gone already (a closed message box).
            pass

    def read(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return self.events

    def mark(self):
        return len(self.read())

    def since(self, mark):
        return self.read()[mark:]


def extents(acc):
    """(x, y, width, height) of acc within its window's client area: under
    Wayland a program does not know where its window is on the screen."""
    box = _fresh(acc).queryComponent().getExtents(_pyatspi.WINDOW_COORDS)
    return box.x, box.y, box.width, box.height
