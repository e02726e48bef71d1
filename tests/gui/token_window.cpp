// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A plain Wayland window that stands for the program a user works in while
// Termika is behind it, and for the launcher that starts Termika again: it
// covers the screen, and for every line on its standard input it asks the
// compositor for an activation token of its own (the compositor hands one
// only to the active window) and prints it on a line of its own, or "-"
// when the compositor gave none. Once it is on the screen it prints "shown".
// It ends when its input ends.
//
// Usage: token_window TITLE

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The buffer keeps this size whatever the compositor proposes, because toplevelConfigure ignores
// the proposal.
constexpr int Width = 1024;
constexpr int Height = 768;

// The compositor's objects, null until registryGlobal has bound them; main needs all four.
struct Globals
{
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    xdg_activation_v1 *activation = nullptr;
};

// What the callbacks hand to main, which dispatches events until the flag it waits for is set.
struct State
{
    bool configured = false;
    std::uint32_t serial = 0;
    std::string token;
    // Kept apart from the text, so that an empty token still counts as an answer and ends the
    // wait.
    bool tokenDone = false;
};

// Runs once for each interface the compositor announces and binds the four that are needed; others
// are passed over.
void registryGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        globals->compositor =
            static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        globals->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        globals->wmBase = static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        globals->activation =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void registryGlobalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// A client that leaves pings unanswered may be treated as hung.
void ping(void *, xdg_wm_base *base, std::uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener wmBaseListener = {ping};

// A configure must be acknowledged before the commit that brings the first buffer. Setting the
// flag lets main go on to that commit.
void surfaceConfigure(void *data, xdg_surface *surface, std::uint32_t serial)
{
    auto *state = static_cast<State *>(data);
    xdg_surface_ack_configure(surface, serial);
    state->configured = true;
    state->serial = serial;
}

const xdg_surface_listener surfaceListener = {surfaceConfigure};

void toplevelConfigure(void *, xdg_toplevel *, std::int32_t, std::int32_t, wl_array *) {}

// A request to close is ignored; the end of standard input is what normally ends the program.
void toplevelClose(void *, xdg_toplevel *) {}

// This event and the next belong to later versions of xdg-shell than the version 1 bound above,
// but their listener slots are filled all the same.
void toplevelBounds(void *, xdg_toplevel *, std::int32_t, std::int32_t) {}

void toplevelCapabilities(void *, xdg_toplevel *, wl_array *) {}

const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities};

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *state = static_cast<State *>(data);
    // The text belongs to libwayland and lasts only for the callback, so it is copied.
    state->token = token;
    state->tokenDone = true;
}

const xdg_activation_token_v1_listener tokenListener = {tokenDone};

// A white buffer that fills the window.
wl_buffer *whiteBuffer(wl_shm *shm)
{
    // Four bytes a pixel: 1024 * 4 = 4096 bytes a row, and 768 rows make 3145728 bytes.
    const int stride = Width * 4;
    const int size = stride * Height;
    const int fd = memfd_create("token-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // All colour bytes at 0xff give white; the fourth byte of XRGB8888 is ignored.
    std::memset(pixels, 0xff, size);
    // The pixels live in the memory file, not in this mapping, so they outlast it.
    munmap(pixels, size);
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, Width, Height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
    // sending, so both can be released here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: token_window TITLE\n");
        return 2;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "token_window: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // Waits until the compositor has handled the registry request, by which time registryGlobal
    // has seen every interface on offer.
    wl_display_roundtrip(display);
    if (!globals.compositor || !globals.shm || !globals.wmBase || !globals.activation) {
        std::fprintf(stderr, "token_window: the compositor lacks xdg-shell or xdg-activation\n");
        return 1;
    }
    xdg_wm_base_add_listener(globals.wmBase, &wmBaseListener, nullptr);

    State state;
    wl_surface *surface = wl_compositor_create_surface(globals.compositor);
    xdg_surface *shellSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &state);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &state);
    xdg_toplevel_set_title(toplevel, argv[1]);
    xdg_toplevel_set_app_id(toplevel, "token-window");
    // This commit carries no buffer: it asks for the first configure, and xdg-shell forbids
    // attaching a buffer before that has come.
    wl_surface_commit(surface);
    // A negative result means the connection failed and ends the wait too.
    while (!state.configured && wl_display_dispatch(display) >= 0) {}
    wl_buffer *buffer = whiteBuffer(globals.shm);
    if (!buffer)
        return 1;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    wl_display_flush(display);
    std::printf("shown\n");
    // Output to a pipe is held back in full blocks, so without this the reader would wait in vain.
    std::fflush(stdout);

    // Answers the compositor while it waits for a line.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    std::string line;
    for (;;) {
        // Requests queued by callbacks, such as a pong, would otherwise stay in the client's
        // buffer while poll sleeps.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // Dispatching without waiting events would block and leave standard input unread.
        if (fds[1].revents & POLLIN) {
            if (wl_display_dispatch(display) < 0)
                break;
        }
        // A closed pipe may report only POLLHUP; the read below then returns 0 and ends the loop.
        if (!(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        char c = 0;
        // Reads past stdio, one byte at a time, so that no line hides in a buffer poll cannot see.
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got <= 0)
            break;
        // Only the line break counts: "ab\n" takes three rounds and asks for one token.
        if (c != '\n')
            continue;
        // Without the reset, the previous answer would end the next wait at once.
        state.tokenDone = false;
        xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(globals.activation);
        xdg_activation_token_v1_add_listener(request, &tokenListener, &state);
        // Names the window that asks, which lets the compositor judge whether it is active; it
        // must precede the commit.
        xdg_activation_token_v1_set_surface(request, surface);
        xdg_activation_token_v1_commit(request);
        // Other events are dispatched here as well, so pings are still answered during the wait.
        while (!state.tokenDone && wl_display_dispatch(display) >= 0) {}
        xdg_activation_token_v1_destroy(request);
        // One line goes out for each line that came in, so the caller can pair them.
        std::printf("%s\n", state.token.empty() ? "-" : state.token.c_str());
        std::fflush(stdout);
    }
    // The order matters: the toplevel goes before its xdg_surface, and that before the wl_surface
    // beneath it.
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    wl_buffer_destroy(buffer);
    wl_display_disconnect(display);
    return 0;
}
