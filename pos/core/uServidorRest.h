#pragma once

// Control of the terminal's REST server as the main window and the management
// menu see it: start on a port, stop, ask whether it runs and on which port.
// The server module registers its implementation with DefineServidorRest; the
// forms only use ServidorRest(), which is null while no server is registered.
// Main thread only.
#include <string>

class TServidorRest {
public:
    virtual ~TServidorRest() = default;

    // Starts listening on `port` (the port is given before every start);
    // throws Exception when the server cannot start (port in use, ...).
    virtual void Start(int port) = 0;
    // Stops listening and ends the server thread; does nothing when stopped.
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    // The port of the last start (0 before any).
    virtual int Port() const = 0;
    // What the technician must be told about the running server's settings,
    // in a sentence ("" when nothing), for the status line.
    virtual std::string Aviso() const = 0;
};

// The registered server, or nullptr when none is registered.
TServidorRest* ServidorRest();

// Registers the server (not owned; it must outlive its registration);
// nullptr clears the registration.
void DefineServidorRest(TServidorRest* servidor);
