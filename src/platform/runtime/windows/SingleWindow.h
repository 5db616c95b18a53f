#pragma once
// The one window of its kind that a command shows again and again: the open one, or a new one in
// place of one that has closed. Closing ends a window; the closed one is deleted here, the next
// time the window is asked for, never from inside its own close. Kept for the life of the program,
// like the document windows.

namespace rt {

template <class W> W& singleWindow() {
    static W* window = nullptr;
    if (window && window->isClosed()) {
        delete window;
        window = nullptr;
    }
    if (!window) window = new W;
    return *window;
}

} // namespace rt
