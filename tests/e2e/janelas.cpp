// Answers the real-display scripts' questions about the windows on screen,
// one per line read on its input, each answer ended by a line holding a
// single dot, over one connection to the display: a script that polls for a
// window pays no process start a turn (tests/e2e/comum.sh, `pergunta`).
//
//   nome PADRAO     the visible windows whose title (WM_NAME) matches
//   classe PADRAO   the visible windows whose class (WM_CLASS) matches
//
// PADRAO, the rest of the line, is an extended regular expression matched
// without regard to case in the C locale, as xdotool matches it (ASCII
// letters only: "Comissão" is not "COMISSÃO"); windows are listed a level of
// the tree before the levels under it, in decimal. A window gone while asked
// about is skipped: the display's errors are not fatal.
// The windows are read over a connection of XCB; Xlib's decodes their titles.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <regex.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

int IgnoraErro(Display*, XErrorEvent*) { return 0; }

// The windows of the tree are read a level at a time, every request of a
// level sent before the first answer is awaited: a search costs a few round
// trips to the display, not several a window (a loaded machine makes each
// round trip dear).
struct Arvore {
    xcb_connection_t* conexao;
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> filhas;
    std::unordered_map<xcb_window_t, xcb_get_property_reply_t*> propriedades;

    Arvore(xcb_connection_t* c, xcb_window_t raiz, xcb_atom_t propriedade) : conexao(c) {
        std::vector<xcb_window_t> nivel{raiz};
        while (!nivel.empty()) {
            std::vector<xcb_query_tree_cookie_t> arvores;
            std::vector<xcb_get_property_cookie_t> valores;
            for (xcb_window_t janela : nivel) {
                arvores.push_back(xcb_query_tree(conexao, janela));
                valores.push_back(xcb_get_property(conexao, 0, janela, propriedade, XCB_GET_PROPERTY_TYPE_ANY, 0, 1U << 16));
            }
            std::vector<xcb_window_t> proximo;
            for (std::size_t i = 0; i < nivel.size(); ++i) {
                auto& lista = filhas[nivel[i]];
                if (auto* resposta = xcb_query_tree_reply(conexao, arvores[i], nullptr)) {
                    const xcb_window_t* inicio = xcb_query_tree_children(resposta);
                    lista.assign(inicio, inicio + xcb_query_tree_children_length(resposta));
                    std::free(resposta);
                }
                proximo.insert(proximo.end(), lista.begin(), lista.end());
                propriedades[nivel[i]] = xcb_get_property_reply(conexao, valores[i], nullptr);
            }
            nivel = std::move(proximo);
        }
    }
    ~Arvore() {
        for (auto& [janela, resposta] : propriedades) std::free(resposta);
    }
    Arvore(const Arvore&) = delete;
    Arvore& operator=(const Arvore&) = delete;
};

// The title as Xlib reads it (XGetWMName and its UTF-8 text list).
bool TituloCasa(Display* tela, const xcb_get_property_reply_t* valor, const regex_t& padrao) {
    XTextProperty propriedade{};
    propriedade.value = static_cast<unsigned char*>(xcb_get_property_value(valor));
    propriedade.encoding = valor->type;
    propriedade.format = valor->format;
    propriedade.nitems = valor->value_len;
    char** lista = nullptr;
    int quantos = 0;
    bool casa = false;
    if (Xutf8TextPropertyToTextList(tela, &propriedade, &lista, &quantos) >= Success && lista != nullptr) {
        for (int i = 0; i < quantos && !casa; ++i) casa = regexec(&padrao, lista[i], 0, nullptr, 0) == 0;
        XFreeStringList(lista);
    }
    return casa;
}

// The class of WM_CLASS ("name\0class\0").
bool ClasseCasa(const xcb_get_property_reply_t* valor, const regex_t& padrao) {
    const char* dados = static_cast<const char*>(xcb_get_property_value(valor));
    const std::string texto(dados, static_cast<std::size_t>(xcb_get_property_value_length(valor)));
    const auto fim = texto.find('\0');
    if (fim == std::string::npos) return false;
    const std::string classe = texto.substr(fim + 1).c_str();
    return regexec(&padrao, classe.c_str(), 0, nullptr, 0) == 0;
}

struct Busca {
    Display* tela;
    const Arvore& arvore;
    const regex_t& padrao;
    bool porClasse;
    std::vector<xcb_window_t> achadas;

    bool Casa(xcb_window_t janela) const {
        const auto valor = arvore.propriedades.find(janela);
        if (valor == arvore.propriedades.end() || valor->second == nullptr || valor->second->value_len == 0) return false;
        return porClasse ? ClasseCasa(valor->second, padrao) : TituloCasa(tela, valor->second, padrao);
    }

    // Each level before the levels under it, as xdotool's search.
    void Percorre(xcb_window_t pai) {
        const auto& nivel = arvore.filhas.at(pai);
        for (xcb_window_t janela : nivel)
            if (Casa(janela)) achadas.push_back(janela);
        for (xcb_window_t janela : nivel) Percorre(janela);
    }
};

void Procura(Display* tela, xcb_connection_t* conexao, const std::string& padraoTexto, bool porClasse) {
    regex_t padrao;
    if (regcomp(&padrao, padraoTexto.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
        std::cerr << "janelas: padrão inválido: " << padraoTexto << '\n';
        return;
    }
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(conexao)).data->root;
    const Arvore arvore(conexao, raiz, porClasse ? XCB_ATOM_WM_CLASS : XCB_ATOM_WM_NAME);
    Busca busca{tela, arvore, padrao, porClasse, {}};
    busca.Percorre(raiz);
    regfree(&padrao);
    // Only those on screen (mapped, their parents too).
    std::vector<xcb_get_window_attributes_cookie_t> atributos;
    for (xcb_window_t janela : busca.achadas) atributos.push_back(xcb_get_window_attributes(conexao, janela));
    for (std::size_t i = 0; i < busca.achadas.size(); ++i) {
        auto* resposta = xcb_get_window_attributes_reply(conexao, atributos[i], nullptr);
        if (resposta == nullptr) continue;
        if (resposta->map_state == XCB_MAP_STATE_VIEWABLE) std::cout << busca.achadas[i] << '\n';
        std::free(resposta);
    }
}

}  // namespace

int main() {
    Display* tela = XOpenDisplay(nullptr);
    if (tela == nullptr) {
        std::cerr << "janelas: sem tela (DISPLAY)\n";
        return 2;
    }
    XSetErrorHandler(IgnoraErro);
    xcb_connection_t* conexao = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conexao) != 0) {
        std::cerr << "janelas: sem tela (DISPLAY)\n";
        return 2;
    }
    std::string linha;
    while (std::getline(std::cin, linha)) {
        const auto espaco = linha.find(' ');
        const std::string comando = linha.substr(0, espaco);
        const std::string resto = espaco == std::string::npos ? std::string() : linha.substr(espaco + 1);
        if (comando == "nome" || comando == "classe") {
            Procura(tela, conexao, resto, comando == "classe");
        } else {
            std::cerr << "janelas: comando desconhecido: " << comando << '\n';
        }
        XSync(tela, False);
        std::cout << ".\n" << std::flush;
    }
    xcb_disconnect(conexao);
    XCloseDisplay(tela);
    return 0;
}
