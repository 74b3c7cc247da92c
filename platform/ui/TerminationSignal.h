#pragma once
// Ends the application cleanly on SIGTERM or SIGINT. The signal becomes an
// event of the main thread, which leaves every running event loop (open
// modal dialogs included), so the program unwinds through its destructors:
// database work not committed is rolled back and the program's locks are
// released. Some libraries install handlers for these signals that keep the
// process running (the database client does, at its first attachment):
// call this after them. Main thread only; needs the QCoreApplication.
void ExitOnTerminationSignal();
