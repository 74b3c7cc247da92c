#!/usr/bin/env python3
"""The waiters' sequences against the REST server of a running program, with
its resident memory read from outside (/proc/PID/status) before each, at its
peak, and every 10 s for a minute after it.

    PDV_ROTA=.../rota.ini rest_memoria.py PID PORTA [SEQUENCIA...]

Sequences (each from the memory the one before left): the catalogue of 13.7
MB read by 8 waiters twice each (catalogo); by 64 waiters that read it
slowly (lentos); 160 forms just under 1 MiB (formularios: 96 orders refused
at their last line, 64 connection tests); 4,000 connections from four
addresses that send 31 KiB of a head and go away (cabecalhos). SEQUENCIA
names them in the order to run (one may come more than once); without them,
all four in this order. Target: a minute after each, the program within 10
MiB of where it was before it ("meta atingida")."""
import base64
import configparser
import os
import resource
import socket
import sys
import threading
import time

PID, PORTA = int(sys.argv[1]), int(sys.argv[2])
MIB = 1 << 20


def par_do_app():
    """The pair the program's REST server generated at its start, from its rota.ini ([RDW] Usuario/Senha)."""
    rota = configparser.ConfigParser(strict=False, interpolation=None)
    with open(os.environ["PDV_ROTA"], encoding="utf-8") as f:
        rota.read_file(f)
    return f"{rota['RDW']['Usuario']}:{rota['RDW']['Senha']}".encode()


CREDENCIAIS = "Authorization: Basic " + base64.b64encode(par_do_app()).decode() + "\r\n"
ORIGENS = ["127.0.0.1", "127.0.0.3", "127.0.0.4", "127.0.0.5"]


def residente():
    with open(f"/proc/{PID}/status") as status:
        for linha in status:
            if linha.startswith("VmRSS:"):
                return int(linha.split()[1]) * 1024
    raise RuntimeError("o programa terminou")


def le_resposta(s, pausa=0.0):
    """The status of one reply read whole (its body dropped as it comes) and its body's size."""
    dados = b""
    while b"\r\n\r\n" not in dados:
        pedaco = s.recv(65536)
        if not pedaco:
            return None, 0
        dados += pedaco
    cabeca, corpo = dados.split(b"\r\n\r\n", 1)
    status = int(cabeca.split()[1])
    campos = cabeca.decode("latin-1").lower().split("\r\n")
    tamanho = next((int(c.split(":", 1)[1]) for c in campos if c.startswith("content-length:")), 0)
    lido = len(corpo)
    while lido < tamanho:
        if pausa:
            time.sleep(pausa)
        pedaco = s.recv(16384 if pausa else MIB)
        if not pedaco:
            break
        lido += len(pedaco)
    return status, lido


def garcons(quantos, vezes, pedido, corpo_minimo, pausa=0.0):
    """`quantos` waiters at once, each sending `pedido` `vezes` on one
    connection: how many replies were 200 with a body of `corpo_minimo` or more."""
    atendidos = []

    def garcom(i):
        with socket.create_connection(("127.0.0.1", PORTA), source_address=(ORIGENS[i % 4], 0)) as s:
            for _ in range(vezes):
                s.sendall(pedido)
                status, lido = le_resposta(s, pausa)
                if status == 200 and lido >= corpo_minimo:
                    atendidos.append(1)

    threads = [threading.Thread(target=garcom, args=(i,)) for i in range(quantos)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return len(atendidos)


def formulario(evento, campo):
    return (f"POST /eventos/{evento} HTTP/1.1\r\nHost: a\r\n{CREDENCIAIS}"
            f"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(campo) + 4}\r\n\r\nsql=").encode() + campo


SINCRONIZA = f"GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n{CREDENCIAIS}\r\n".encode()


def pedido_grande():
    """An order script just under 1 MiB that the server refuses at its last line."""
    linhas = []
    tamanho = 0
    while tamanho < MIB - 2048:
        linha = ("insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (5, 1, 10, 1, '"
                 + "o" * 150 + "');")
        linhas.append(linha)
        tamanho += len(linha)
    linhas.append("insert into pedidotemp (cliente, produto, obs) values (5, 10, '" + "o" * 256 + "')")
    return "".join(linhas).encode()


def catalogo_8():
    return f"{garcons(8, 2, SINCRONIZA, 13 * MIB)} de 16 catálogos lidos"


def catalogo_64_lentos():
    return f"{garcons(64, 1, SINCRONIZA, 13 * MIB, pausa=0.002)} de 64 catálogos lidos devagar"


def formularios():
    recusados = garcons(32, 3, formulario("confpedido", pedido_grande()), 60)
    testes = garcons(32, 2, formulario("teste", b"a" * (MIB - 1024)), 10)
    return f"{recusados} de 96 pedidos recusados, {testes} de 64 testes"


def cabecalhos_anonimos():
    cabeca = b"GET /eventos/teste HTTP/1.1\r\nX-Longo: " + b"a" * (31 * 1024)
    conexoes = []
    for i in range(4000):
        s = socket.create_connection(("127.0.0.1", PORTA), source_address=(ORIGENS[i % 4], 0))
        try:
            s.sendall(cabeca)
        except OSError:
            pass  # the server made room for a newer one
        conexoes.append(s)
    for s in conexoes:
        s.close()
    return "4000 conexões"


SEQUENCIAS = {
    "catalogo": ("catálogo de 13,7 MB, 8 garçons duas vezes", catalogo_8),
    "lentos": ("catálogo de 13,7 MB, 64 leitores lentos", catalogo_64_lentos),
    "formularios": ("160 formulários de quase 1 MiB", formularios),
    "cabecalhos": ("4.000 cabeçalhos anônimos de 31 KiB", cabecalhos_anonimos),
}


def main():
    _, maximo = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(maximo, 16384), maximo))
    escolhidas = sys.argv[3:] or list(SEQUENCIAS)
    desconhecidas = [e for e in escolhidas if e not in SEQUENCIAS]
    if desconhecidas:
        print(f"sequência desconhecida: {' '.join(desconhecidas)} (há {' '.join(SEQUENCIAS)})", file=sys.stderr)
        return 2
    todas = True
    for nome, sequencia in (SEQUENCIAS[e] for e in escolhidas):
        antes = residente()
        pico = [antes]
        fim = threading.Event()

        def mede():
            while not fim.wait(0.05):
                pico[0] = max(pico[0], residente())

        medidor = threading.Thread(target=mede)
        medidor.start()
        resultado = sequencia()
        fim.set()
        medidor.join()
        depois = []
        for _ in range(6):
            time.sleep(10)
            depois.append(residente())
        ok = depois[-1] <= antes + 10 * MIB
        todas &= ok
        print(f"{nome}: {resultado}; {antes // MIB} MiB antes, pico {pico[0] // MIB}, depois de 10 s a 60 s "
              f"{' '.join(str(d // MIB) for d in depois)} MiB: {'meta atingida' if ok else 'META NÃO ATINGIDA'}",
              flush=True)
    return 0 if todas else 1


if __name__ == "__main__":
    sys.exit(main())
