// Time from starting the editor to its document window being mapped on the X display, as the user
// waits for it. Usage (under an X server, Xvfb for instance):
//   startup_to_window PATH-TO-Velmarin [RUNS]
// Each run starts the editor in a fresh home folder, waits for the MapNotify of a top-level
// window of real size named "Velmarin", then ends the editor. Prints every run and the median.

#include <xcb/xcb.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string windowName(xcb_connection_t* c, xcb_window_t w) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return {};
    std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return name;
}

int windowWidth(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return 0;
    const int width = g->width;
    free(g);
    return width;
}

double oneRun(xcb_connection_t* c, const char* exe) {
    char home[] = "/tmp/startup-to-window-XXXXXX";
    if (!mkdtemp(home)) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        freopen("/dev/null", "w", stderr);
        execl(exe, exe, static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    while (seconds < 0) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event) break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (windowName(c, map->window) == "Velmarin" && windowWidth(c, map->window) > 100)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                              .count();
        }
        free(event);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string remove = std::string("rm -rf '") + home + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", home);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-Velmarin [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = oneRun(c, argv[1]);
        std::printf("run %d: %.3f s\n", i + 1, t);
        if (t >= 0) times.push_back(t);
    }
    if (times.empty()) return 1;
    std::sort(times.begin(), times.end());
    std::printf("median: %.3f s over %zu runs\n", times[times.size() / 2], times.size());
    xcb_disconnect(c);
    return 0;
}
