#pragma once
// Keyboard and mouse locked for the whole application while the system
// writes or waits (for example while pending events are processed during a
// web-service call), so no click or key re-enters a handler. Locks nest: the
// input comes back with the last Unlock. While locked, closing the main
// window from the window manager is refused as well; a dialog always closes
// (its own accept or reject is a close). A modal dialog that the locked work
// itself opens (an error it reports) gets its input: otherwise nobody could
// answer it.
// Without a QApplication, locking does nothing. Main thread only.
class InputLock {
public:
    static void Lock();
    // Does nothing when not locked.
    static void Unlock();
    static bool IsLocked();
    // How many key presses and clicks the lock has swallowed so far.
    static long SwallowedPresses();

    // Locks for its lifetime, so the input comes back on every way out.
    class Guard {
    public:
        Guard() { Lock(); }
        ~Guard() { Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
