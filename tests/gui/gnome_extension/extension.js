// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The tests' eyes inside GNOME's shell: on the session bus it tells where the
// compositor put each window, which one has the focus and which one it is
// the transient child of, and it starts a program from its desktop file the
// way the shell's own launcher does. The shell's Eval is closed outside its
// unsafe mode; an extension is the supported way in.

const { Gio } = imports.gi;
const Main = imports.ui.main;

const Interface = `<node><interface name="io.github.termika.TestShell">
  <method name="Windows"><arg type="s" direction="out"/></method>
  <method name="Launch"><arg type="s" direction="in"/></method>
  <method name="StartupId"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
</interface></node>`;

function launchContext() {
    return global.create_app_launch_context(global.display.get_current_time_roundtrip(), -1);
}

class Service {
    Windows() {
        const windows = global.get_window_actors().map(actor => actor.meta_window).map(w => {
            const frame = w.get_frame_rect();
            const parent = w.get_transient_for();
            return {
                caption: w.get_title(), pid: w.get_pid(), frame: [frame.x, frame.y, frame.width, frame.height],
                parent: parent ? parent.get_title() : null, parentPid: parent ? parent.get_pid() : null,
                active: w.has_focus(), attached: w.is_attached_dialog(),
            };
        });
        const area = Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex);
        return JSON.stringify({
            windows, overview: Main.overview.visible, startingUp: Main.layoutManager._startingUp,
            workArea: [area.x, area.y, area.width, area.height],
        });
    }

    // As the dash and the app grid start a program: a new process from the
    // desktop file, with the shell's own launch context and its startup id.
    // A click gives the context its time; here it is the time of the call.
    Launch(desktopFile) {
        const info = Gio.DesktopAppInfo.new_from_filename(desktopFile);
        info.launch([], launchContext());
    }

    // What the shell's launcher hands a program it starts from the desktop
    // file: a startup id, which is an activation token of the compositor.
    StartupId(desktopFile) {
        const info = Gio.DesktopAppInfo.new_from_filename(desktopFile);
        return launchContext().get_startup_notify_id(info, []);
    }
}

class Extension {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(Interface, new Service());
        this._object.export(Gio.DBus.session, '/io/github/termika/TestShell');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'io.github.termika.TestShell',
            Gio.BusNameOwnerFlags.NONE, null, null);
        // The shell opens on its overview; the tests work on the desktop.
        const hide = () => Main.overview.hide();
        if (Main.layoutManager._startingUp)
            this._startup = Main.layoutManager.connect('startup-complete', hide);
        else
            hide();
    }

    disable() {
        if (this._startup)
            Main.layoutManager.disconnect(this._startup);
        Gio.bus_unown_name(this._name);
        this._object.unexport();
    }
}

function init() {
    return new Extension();
}
