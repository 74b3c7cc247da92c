#!/usr/bin/env python3
"""What the three documents name in code spans exists in the tree.

    tests/scripts/documentacao.py [ROOT]

README.md, docs/tecnico.md and docs/desenvolvimento.md name files, scripts,
make targets, commands and settings in backticks; each such name must be
found in ROOT (the repository's folder by default). The convention:

- `make T...`: every T is a target of the Makefile.
- a span that starts with a command (after `sudo` and its options): a path
  (scripts/x, build/bin/pdv, tests/e2e/x.sh) must exist; `python3 P` and
  `bash P` check P; `ctest -R NAME` needs NAME in tests/; any other command
  must be installed (or be one the allow-list names); every lower-case word
  given to a script of the tree (`scripts/start-firebird rede`) must appear
  in that script.
- `[SECTION] KEY`, `[SECTION]`, `KEY=VALUE`: a setting, read by the code as
  "SECTION", "KEY" (or named in a script); the same in the lines of fenced
  blocks marked `sh` or `ini` (a shell line is checked as a command, each
  of its commands between `&&`, `||`, `;` and `|`). Blocks marked otherwise
  (`text`, `sql`, `json`, `cpp`) are examples and are not checked.
- a path with a slash: relative paths are files or folders of the tree (or
  of the build, `build/...`: the rest of the path must be named by the tree's
  build files or scripts; or of the program's folder, `Certificados/ca/`:
  the code names it); absolute paths are the system's and are not checked.
- a file's name alone (`udm.cpp`): a file of that name in the tree.
- a qualified name (`TDM::ConfereVersao`): each of its names in the tree.
- `<something>`, `*` and `…` stand for a value: each literal piece around
  them must appear in the tree (`VANTORA-antes-da-atualizacao-<data>.FDB`).
- any other span, one word or more (a table, a column, a variable, a
  statement, a test's name): it appears word for word in a file of the tree
  other than the three documents, or is in ALLOWED.

Markdown links to files ([x](docs/y.md)) must lead to files of the tree.
Prints each name not found, with its document and line; exits 1 if any.
"""
import glob
import os
import re
import shlex
import shutil
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
DOCUMENTS = ["README.md", "docs/tecnico.md", "docs/desenvolvimento.md"]

# What the documents name that is no file, command or text of the tree:
# placeholders and the system's tools that the project does not install.
ALLOWED = {
    "YOUR-USER",
    "su -",
    "ufw",
    "nftables",
    "hostname -I",
}

# Commands that only set up the shell of a fenced block's line.
SHELL_WORDS = {"read", "export", "echo", "cd", "for", "do", "done", "then"}

# Fenced blocks checked line by line: shell commands and rota.ini lines.
# Others (```text, ```sql, ```json) are examples and are not checked.
CHECKED_BLOCKS = {"sh", "ini"}

SKIPPED_DIRS = {".git", "node_modules"}


def tree_files():
    for folder, dirs, files in os.walk(ROOT):
        rel_folder = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not (rel_folder == "." and d.startswith("build"))]
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel not in DOCUMENTS:
                yield rel


def corpus():
    texts = []
    for rel in tree_files():
        path = os.path.join(ROOT, rel)
        try:
            if os.path.getsize(path) > 8 * 1024 * 1024:
                continue
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            continue
        if b"\0" in data[:4096]:
            continue
        texts.append(data.decode("utf-8", "replace"))
    return "\n".join(texts)


TEXT = corpus()
FILE_NAMES = {os.path.basename(rel) for rel in tree_files()}
with open(os.path.join(ROOT, "Makefile"), encoding="utf-8") as f:
    MAKE_TARGETS = set(re.findall(r"^([A-Za-z0-9_.-]+)\s*:(?!=)", f.read(), re.M))


TOP_FOLDERS = {d for d in os.listdir(ROOT) if os.path.isdir(os.path.join(ROOT, d))}


def in_tree(word):
    return word in TEXT


def path_exists(path):
    """A path of the tree: a file, a folder, a glob, or a program built from
    a source of that name (tests/e2e/olha_janela from olha_janela.cpp)."""
    path = path.rstrip("/")
    full = os.path.join(ROOT, path)
    if any(c in path for c in "*?["):
        return bool(glob.glob(full))
    if os.path.exists(full):
        return True
    return bool(glob.glob(full + ".*"))


def check_path(path):
    if path.startswith("/") or path.startswith("~"):
        return None
    if path.startswith("build/") or path.startswith("build-fuzz/"):
        # Made by the build or the program: the tree names what it makes.
        rest = path.split("/", 1)[1].rstrip("/")
        last = rest.rsplit("/", 1)[-1]
        return None if (in_tree(rest) or in_tree(last) or path_exists(rest)) else f"não é feito por nada da árvore: {path}"
    if path_exists(path):
        return None
    top = path.split("/", 1)[0]
    if top in TOP_FOLDERS:
        return f"não existe na árvore: {path}"
    # A path of the program's folder (Certificados/ca/, Caixas/): the code names it.
    return None if in_tree(path) or in_tree(path.rstrip("/")) else f"não é feito por nada da árvore: {path}"


def check_setting(section, key):
    if section and key:
        if re.search(r'"%s"\s*,\s*"%s"' % (re.escape(section), re.escape(key)), TEXT):
            return None
        return f"configuração não lida pelo código: [{section}] {key}"
    name = section or key
    if f'"{name}"' in TEXT or re.search(r"\b%s\b" % re.escape(name), TEXT):
        return None
    return f"configuração desconhecida: {name}"


def check_command(words):
    """Words of a command line, without comments."""
    while words and (words[0] in ("sudo", "time") or (words[0].startswith("-") and words[0] != "-")):
        words = words[1:]
    while words and re.match(r"^[A-Z_][A-Z0-9_]*=", words[0]):
        problem = check_setting(None, words[0].split("=", 1)[0])
        if problem:
            return problem
        words = words[1:]
    if not words:
        return None
    head, args = words[0], words[1:]
    if head == "make":
        missing = [a for a in args if not a.startswith("-") and a not in MAKE_TARGETS]
        return f"alvo do make inexistente: {' '.join(missing)}" if missing else None
    if head in ("python3", "bash", "sh") and args and not args[0].startswith("-"):
        return check_command(args)
    if head == "ctest":
        for flag, value in zip(args, args[1:]):
            if flag == "-R" and not value.isupper() and not in_tree_tests(value):
                return f"nenhum teste chamado {value}"
        return None
    if "/" in head:
        problem = check_path(head)
        if problem or head.startswith("/") or head.startswith("build"):
            return problem
        if os.path.isfile(os.path.join(ROOT, head)):
            with open(os.path.join(ROOT, head), encoding="utf-8", errors="replace") as f:
                script = f.read()
            for a in args:
                if re.fullmatch(r"[a-z][a-z-]*", a) and a not in script:
                    return f"{head} não conhece {a}"
        return None
    if head in SHELL_WORDS or shutil.which(head):
        return None
    return f"comando inexistente: {head}"


def in_tree_tests(name):
    tests = os.path.join(ROOT, "tests")
    for folder, _, files in os.walk(tests):
        for f in files:
            try:
                with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as h:
                    if name in h.read():
                        return True
            except OSError:
                pass
    return False


# What stands for a value in a name: <something>, a * or an ellipsis; each
# literal piece around it must appear in the tree.
PLACEHOLDER = re.compile(r"<[^<>]+>|\*|…")
COMMAND_START = re.compile(r"^(sudo|time|make|ctest|python3|bash|scripts/|build/|tests/|bench/|fuzz/|\./)")


def check_span(span):
    span = span.strip()
    if not span or span in ALLOWED:
        return None
    if span.startswith("/") and " " not in span:
        return None  # the system's path
    if span in FILE_NAMES:
        return None
    m = re.fullmatch(r"(?:[A-Za-z_]\w*::)+([A-Za-z_~]\w*)(?:\(.*\))?", span)
    if m:
        missing = [n for n in re.findall(r"[A-Za-z_~]\w*", span.split("(")[0]) if not in_tree(n)]
        return f"nome desconhecido: {missing[0]} (de {span})" if missing else None
    if PLACEHOLDER.search(span):
        missing = [f for f in PLACEHOLDER.split(span) if f.strip() and not in_tree(f.strip())]
        return f"não aparece em nenhum arquivo da árvore: {missing[0]} (de {span})" if missing else None
    m = re.fullmatch(r"\[([A-Za-z_]+)\](?:\s+([A-Za-z_][A-Za-z0-9_]*)(?:=.*)?)?", span)
    if m:
        return check_setting(m.group(1), m.group(2))
    if " " in span and COMMAND_START.match(span):
        try:
            words = shlex.split(span)
        except ValueError:
            words = span.split()
        return check_command(words)
    if " " not in span and "/" in span and not re.search(r"[=:']", span):
        return check_path(span.rstrip(".,;"))
    m = re.fullmatch(r"-D([A-Z_][A-Z0-9_]*)=\S+", span)
    if m:
        return None if in_tree(m.group(1)) else f"opção desconhecida: {span}"
    if in_tree(span):
        return None
    m = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)=\S*", span)
    if m:
        return check_setting(None, m.group(1))
    return f"não aparece em nenhum arquivo da árvore: {span}"


def check_block_line(line):
    line = line.strip()
    if not line or line.startswith("#"):
        return None
    m = re.fullmatch(r"\[([A-Za-z_]+)\]", line)
    if m:
        return check_setting(m.group(1), None)
    m = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)\s*=.*", line)
    if m:
        return check_setting(None, m.group(1))
    first = line.split()[0]
    if first in SHELL_WORDS:
        return None
    lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
    lexer.commenters = "#"
    lexer.whitespace_split = True
    try:
        tokens = list(lexer)
    except ValueError:
        tokens = line.split()
    command = []
    for token in tokens + [";"]:
        if token in ("&&", "||", ";", "|"):
            problem = check_command(command) if command else None
            if problem:
                return problem
            command = []
        else:
            command.append(token)
    return None


def check_document(rel):
    problems = []
    path = os.path.join(ROOT, rel)
    if not os.path.isfile(path):
        return [f"{rel}: o documento não existe"]
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    fenced = None
    for number, line in enumerate(lines, 1):
        if line.strip().startswith("```"):
            fenced = None if fenced is not None else line.strip()[3:].strip()
            continue
        if fenced is not None:
            found = [check_block_line(line) if fenced in CHECKED_BLOCKS else None]
        else:
            found = [check_span(s) for s in re.findall(r"`([^`]+)`", line)]
            for target in re.findall(r"\]\(([^)#\s]+)\)", line):
                if not re.match(r"^[a-z]+:", target):
                    base = os.path.dirname(rel)
                    found.append(None if os.path.exists(os.path.join(ROOT, base, target))
                                 else f"ligação para um arquivo inexistente: {target}")
        problems += [f"{rel}:{number}: {p}" for p in found if p]
    return problems


def main():
    problems = []
    for rel in DOCUMENTS:
        problems += check_document(rel)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} nomes dos documentos não encontrados na árvore.")
        return 1
    print("Tudo o que os documentos nomeiam entre crases existe na árvore.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
