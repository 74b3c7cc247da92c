// Looks, during a terminal's wait on a cut network, at whether its window is
// drawn again after being hidden and shown: the X server keeps nothing of a
// window that is not mapped, so what is seen after it is shown again was
// drawn by the program while it waited.
//
//   olha_janela JANELA [PID CORES]
//
// With JANELA alone, prints the colours the window shows now.
// JANELA is the window's X id, PID a process in the terminal's network
// namespace, CORES the number of colours the window showed before the wait.
// The window is minimised and activated again through the window manager, as
// xdotool does, then looked at (the screen's area of the window, as a
// screenshot sees it) until it shows at least half of CORES. A look counts
// only when, taken, the terminal still waits on the server: a connection to
// port 3050 in its namespace being made or holding data the server has not
// acknowledged. Prints the colours seen and exits 0 when a look counted; 1
// when the wait ended first (the colours last seen printed); 2 on bad usage
// or without a display. All in one process, so that a look takes
// milliseconds even on a loaded machine, well inside the terminal's wait.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

constexpr auto Intervalo = std::chrono::milliseconds(10);
constexpr unsigned PortaServidor = 3050;

// Whether the namespace of process `pid` has a connection to the server
// being made (SYN sent) or with data unacknowledged (tx_queue above zero).
bool EsperaNaRede(const std::string& pid) {
    std::ifstream tcp("/proc/" + pid + "/net/tcp");
    std::string linha;
    std::getline(tcp, linha);  // the heading
    while (std::getline(tcp, linha)) {
        std::istringstream campos(linha);
        std::string sl, local, remoto, estado, filas;
        campos >> sl >> local >> remoto >> estado >> filas;
        const auto doisPontos = remoto.find(':');
        if (doisPontos == std::string::npos) continue;
        if (std::strtoul(remoto.c_str() + doisPontos + 1, nullptr, 16) != PortaServidor) continue;
        const bool conectando = estado == "02";
        const bool pendente = std::strtoul(filas.c_str(), nullptr, 16) > 0;  // tx_queue, before the ':'
        if (conectando || pendente) return true;
    }
    return false;
}

int EstadoDoMapa(Display* tela, Window janela) {
    XWindowAttributes atributos{};
    if (!XGetWindowAttributes(tela, janela, &atributos)) return IsUnmapped;
    return atributos.map_state;
}

// Until the window's map state is `estado` or the terminal's wait ends.
bool EsperaEstado(Display* tela, Window janela, int estado, const std::string& pid) {
    while (EstadoDoMapa(tela, janela) != estado) {
        if (!EsperaNaRede(pid)) return false;
        std::this_thread::sleep_for(Intervalo);
    }
    return true;
}

// Asks the window manager to activate the window (the message xdotool's
// windowactivate sends).
void Ativa(Display* tela, Window janela) {
    XEvent evento{};
    evento.xclient.type = ClientMessage;
    evento.xclient.window = janela;
    evento.xclient.message_type = XInternAtom(tela, "_NET_ACTIVE_WINDOW", False);
    evento.xclient.format = 32;
    evento.xclient.data.l[0] = 2;  // from a pager: the manager obeys at once
    evento.xclient.data.l[1] = CurrentTime;
    XSendEvent(tela, DefaultRootWindow(tela), False, SubstructureRedirectMask | SubstructureNotifyMask, &evento);
    XFlush(tela);
}

// Distinct colours in the screen's area of the window.
long Cores(Display* tela, Window janela) {
    XWindowAttributes atributos{};
    if (!XGetWindowAttributes(tela, janela, &atributos)) return 0;
    int x = 0, y = 0;
    Window filho = 0;
    const Window raiz = DefaultRootWindow(tela);
    XTranslateCoordinates(tela, janela, raiz, 0, 0, &x, &y, &filho);
    // What of it is on the screen: the screen's image holds nothing else
    // (a window being placed by the manager may reach past an edge).
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + atributos.width, DisplayWidth(tela, DefaultScreen(tela)));
    const int y1 = std::min(y + atributos.height, DisplayHeight(tela, DefaultScreen(tela)));
    if (x1 <= x0 || y1 <= y0) return 0;
    XImage* imagem = XGetImage(tela, raiz, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                               AllPlanes, ZPixmap);
    if (!imagem) return 0;
    std::unordered_set<unsigned long> cores;
    for (int j = 0; j < imagem->height; ++j)
        for (int i = 0; i < imagem->width; ++i) cores.insert(XGetPixel(imagem, i, j));
    XDestroyImage(imagem);
    return static_cast<long>(cores.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "uso: olha_janela JANELA [PID CORES]\n";
        return 2;
    }
    const Window janela = std::strtoul(argv[1], nullptr, 0);
    Display* tela = XOpenDisplay(nullptr);
    // A request the window's changing state makes fail (the window gone, a
    // picture of it refused) is a look that saw nothing, never the end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!tela) {
        std::cerr << "olha_janela: sem tela (DISPLAY)\n";
        return 2;
    }
    if (argc == 2) {
        std::cout << Cores(tela, janela) << '\n';
        XCloseDisplay(tela);
        return 0;
    }
    const std::string pid = argv[2];
    const long coresAntes = std::strtol(argv[3], nullptr, 10);
    long vistas = 0;
    while (EsperaNaRede(pid)) {
        XIconifyWindow(tela, janela, DefaultScreen(tela));
        XFlush(tela);
        if (!EsperaEstado(tela, janela, IsUnmapped, pid)) break;
        Ativa(tela, janela);
        if (!EsperaEstado(tela, janela, IsViewable, pid)) break;
        // Looked at until the program has drawn it, or the wait is over.
        while (true) {
            XSync(tela, False);
            vistas = Cores(tela, janela);
            if (!EsperaNaRede(pid)) break;
            if (vistas * 2 >= coresAntes) {
                std::cout << vistas << '\n';
                XCloseDisplay(tela);
                return 0;
            }
            std::this_thread::sleep_for(Intervalo);
        }
    }
    std::cout << vistas << '\n';
    XCloseDisplay(tela);
    return 1;
}
