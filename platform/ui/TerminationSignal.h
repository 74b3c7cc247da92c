#pragma once
// Ends the application cleanly on SIGTERM or SIGINT. The signal becomes an
// event of the main thread, which leaves every running event loop (open
// modal dialogs included), and every loop that runs after it (a dialog shown
// next, the main loop started later), so the program unwinds through its
// destructors: database work not committed is rolled back and the program's
// locks are released.
//
// Some libraries install handlers for these signals that keep the process
// running (the database client does, at its first attachment, which may
// come before the program's first dialog). BlockTerminationSignals, first
// thing in main, blocks them in every thread the program starts, so they
// reach only the thread ExitOnTerminationSignal waits for them on, whatever
// handler is installed; every child the process forks starts with them
// unblocked (a fork handler): Spawn's, QProcess::startDetached's and so the
// desktop opener's of QDesktopServices. QProcess::start of this Qt clones
// the child without fork handlers: programs are started with Spawn.

// Blocks SIGTERM and SIGINT in the calling thread and so in every thread it
// starts, and unblocks them in every child forked from then on; before any
// other thread runs.
void BlockTerminationSignals();
// Main thread only; needs the QCoreApplication. A handler is installed too,
// for the threads that have the signals unblocked (started before the block).
void ExitOnTerminationSignal();
