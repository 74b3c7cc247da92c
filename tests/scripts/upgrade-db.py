#!/usr/bin/env python3
"""scripts/upgrade-db on databases of every earlier version of the schema.

    upgrade-db.py versoes PRIMEIRA ULTIMA   the versions PRIMEIRA..ULTIMA of tests/fixtures/esquemas
    upgrade-db.py paradas                   kills at each step, refusals, the schema reader, the held file
    upgrade-db.py disco                     full disks, the copy's mode, Ctrl-C, a read-only folder, the syncs
    upgrade-db.py versao                    the schema's version was raised with its last change
    upgrade-db.py conexoes                  a database a private Firebird server holds for a cut connection

tests/fixtures/esquemas holds resources/schema.sql as it was at each change
in the history: the first whole, each later one as a diff of the one before
(a new version of the schema adds its diff here). A database of a version
is made as create-db made it then (with the municipalities from the version
that first loaded them), gets a row in every table (an open register and an
open tab among them), and is upgraded: its structure must then be the one a
new database gets, every row it had must still be there, the seed rows of a
new database too, the open register must take bookings and its generators
must be past its highest codes. A second run must change nothing.
"""
import atexit
import concurrent.futures
import contextlib
import difflib
import fcntl
import functools
import hashlib
import importlib.machinery
import importlib.util
import os
import pwd
import re
import random
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

import guardado

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UPGRADE = os.path.join(ROOT, "scripts", "upgrade-db")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "esquemas")
VERSIONS_FILE = os.path.join(ROOT, "tests", "scripts", "versoes-esquema.txt")
FIRST_WITH_TOWNS = "925d8dc"  # create-db loads resources/municipios.sql from this version on
CODE = 900001                   # every code of the rows the test writes; the open register's too
# The engines of this test lock in a folder of its own: it kills them at every step, and a lock one of them
# left held must stop no other test, nor the bar's server.
LOCKS = tempfile.mkdtemp(prefix="pdv-upgrade-db-travas-")
atexit.register(shutil.rmtree, LOCKS, True)
ENV = dict(os.environ, ISC_USER="SYSDBA", LANG="pt_BR.UTF-8", TZ="America/Sao_Paulo", PDV_FB_LOCK=LOCKS,
           FIREBIRD_LOCK=LOCKS)


def fail(message):
    print("FALHA: " + message, file=sys.stderr)
    sys.exit(1)


def suite_server():
    """(port, password) of the suite's Firebird server (scripts/servidor-teste), or None outside it."""
    path = os.environ.get("PDV_FB_TESTE")
    if not path:
        return None
    with open(path, encoding="utf-8") as f:
        lines = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    return lines["PORTA"], lines["SENHA"]


# What the test reads and writes itself goes through the suite's server where it can: an engine embedded in
# each isql-fb takes seconds to start on a busy machine, a query to the server a fraction of one. The server
# opens the files of its own user (the folders of the test are its user's); a database that must stay another
# user's is read from a copy (snapshot). scripts/create-db and scripts/upgrade-db embed the engine as ever.
SERVER = suite_server()
SERVER_USER = pwd.getpwnam("firebird") if SERVER else None
SERVER_ENV = dict(ENV, ISC_PASSWORD=SERVER[1]) if SERVER else None


def server_owned(path):
    """The file or folder given to the server's user (where the suite has a server)."""
    if SERVER:
        os.chown(path, SERVER_USER.pw_uid, SERVER_USER.pw_gid)
    return path


def through_server(database):
    """The server's name for a database file of its user, or None (no server, another owner, a remote name)."""
    if not SERVER or not os.path.isabs(database):
        return None
    try:
        owner = os.stat(database).st_uid
    except OSError:
        return None
    return f"127.0.0.1/{SERVER[0]}:{database}" if owner == SERVER_USER.pw_uid else None


def released(database):
    """Waits until no engine holds the file (the server closes it as its last connection ends)."""
    deadline = time.monotonic() + 60
    while True:
        fd = os.open(database, os.O_RDONLY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return
        except BlockingIOError:
            if time.monotonic() > deadline:
                fail(f"o servidor de teste não soltou {database} em 60 s")
        finally:
            os.close(fd)
        time.sleep(0.05)


def isql_run(database, arguments, script=None, env=None):
    """isql-fb with the arguments on `database`: through the suite's server where it can, the file released
    again before it returns; else embedded (or with the environment given)."""
    remote = None if env else through_server(database)
    result = subprocess.run(["isql-fb"] + arguments + [remote or database], input=script, capture_output=True,
                            text=True, env=SERVER_ENV if remote else env or ENV)
    if remote:
        released(database)
    return result


# A script goes to isql-fb as its input file: from its standard input it reads a byte a call.
SCRIPT_IN = ["-i", "/dev/stdin"]


def isql(database, script, check=True, env=None):
    result = isql_run(database, ["-q", "-bail", "-ch", "UTF8"] + SCRIPT_IN, script, env)
    if check and result.returncode != 0:
        fail(f"isql em {database}: {result.stderr}\n{script[:2000]}")
    return result


def values(database, sql, env=None):
    """The lines a query answers, trimmed (no heading)."""
    out = isql(database, "SET HEADING OFF;\n" + sql, env=env).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def upgrade(database, env=None):
    return subprocess.run([sys.executable, UPGRADE, database], capture_output=True, text=True,
                          env=env or ENV)


def structure(database):
    out = isql_run(database, ["-x", "-ch", "UTF8"]).stdout
    return "\n".join(line for line in out.splitlines()
                     if not line.startswith(("/*", "CREATE DATABASE", "SET SQL DIALECT")))


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def copy_of(source, path):
    """A copy of a database no engine holds, the server's user's file."""
    shutil.copyfile(source, path)
    return server_owned(path)


def snapshot(database, like=None):
    """The structure, every row and the tables' columns: what a database holds (reading it rewrites its header
    page). Where its structure is that of `like` (a snapshot of it taken before), the columns are those of `like`.
    A file of another user is read from a copy the server opens."""
    def read(path):
        got = structure(path)
        tables = like[2] if like and got == like[0] else columns(path)
        return got, dump(path, tables), tables

    if not SERVER or through_server(database):
        return read(database)
    with tempfile.TemporaryDirectory(dir="/dev/shm") as folder:
        return read(copy_of(database, os.path.join(server_owned(folder), "retrato.fdb")))


# ---------------------------------------------------------------------------
# Schemas of the history and databases made from them

def schemas():
    """[(name, text)] of every earlier version, oldest first."""
    names = sorted(os.listdir(FIXTURES))
    out, text = [], None
    with tempfile.TemporaryDirectory() as work:
        current = os.path.join(work, "schema.sql")
        for n in names:
            path = os.path.join(FIXTURES, n)
            if n.endswith(".sql"):
                shutil.copyfile(path, current)
            else:
                subprocess.run(["patch", "-s", "-o", current + ".novo", current, path], check=True)
                os.replace(current + ".novo", current)
            with open(current, encoding="utf-8") as f:
                text = f.read()
            out.append((os.path.splitext(n)[0], text))
    return out


def create(path, schema_text, towns):
    """A database of the schema's text made where it is to be (by the suite's server, its user's file): its
    tables' columns (as columns() gives them), read in the same session."""
    target = f"127.0.0.1/{SERVER[0]}:{path}" if SERVER else path
    script = (f"SET NAMES UTF8;\nCREATE DATABASE '{target}' USER 'SYSDBA' PAGE_SIZE 8192 "
              f"DEFAULT CHARACTER SET WIN1252;\n{schema_text}\nCOMMIT;\n")
    if towns:
        # resources/municipios.sql's rows, sent as the upgrade sends the towns it adds.
        script += "SET TERM ^ ;\n" + "".join(b + "^\n" for b in upgrade_module().missing_towns(set())) + \
            "SET TERM ; ^\nCOMMIT;\n"
    result = subprocess.run(["isql-fb", "-q", "-bail", "-ch", "UTF8"] + SCRIPT_IN, input=script + COLUMNS,
                            capture_output=True, text=True, env=SERVER_ENV or ENV)
    if result.returncode != 0:
        fail(f"criar {path}: {result.stderr}")
    if SERVER:
        released(path)
    return parsed_columns(result.stdout)


COLUMNS = """SET HEADING OFF;
SELECT 'C ' || TRIM(RF.RDB$RELATION_NAME) || ' ' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || ' ' ||
       COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ' ' ||
       COALESCE(F.RDB$FIELD_PRECISION, 0) || ' ' || COALESCE(F.RDB$FIELD_SCALE, 0)
  FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
 WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL
 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION;
"""


def parsed_columns(output):
    """{table: [(column, type, sub_type, length, precision, scale)]} in column order, from COLUMNS' answer."""
    tables = {}
    for line in output.splitlines():
        if line.startswith("C "):
            _, table, column, *numbers = line.split()
            tables.setdefault(table, []).append((column, *(int(x) for x in numbers)))
    return tables


def columns(database):
    return parsed_columns(isql(database, COLUMNS).stdout)


TEXT = "Ação (mesa 3; 'canto')"


def literal(table, column, ftype, sub, length, precision, scale):
    """A value every version accepts: the row's code, one unit, a text with ( ; and a quote."""
    if column == "SIT":
        return "'A'"
    if ftype in (8, 16) and sub == 0:
        return str(CODE)
    if ftype in (7, 8, 16, 10, 27):
        return "1"
    if ftype == 12:
        return "DATE '2026-12-01'"
    if ftype == 13:
        return "TIME '12:34:56'"
    if ftype == 35:
        return "TIMESTAMP '2026-12-01 12:34:56'"
    if ftype in (14, 37):
        if length == 1:
            return "'S'"
        text = TEXT[:length]
        return "'" + text.replace("'", "''") + "'"
    if ftype == 261:
        return "'conteúdo'"
    if ftype == 23:
        return "TRUE"
    fail(f"tipo {ftype} de {table}.{column} sem valor de teste")


# Order: the open register first (bookings check it), the order before what refers to it.
FIRST_TABLES = ["CAIXA", "PEDIDO"]
# A booking's mark lives only inside its transaction; the open register's row
# is written by the register's own trigger; the structure's version is the
# upgrade's own row.
SKIPPED = {"CAIXA_MARCA", "CAIXA_ABERTO", "VERSAO_BANCO"}


def fill(database, tables, extra=""):
    """A row in every table of `tables` (its columns), as the program of that version could have written it, and
    what the database then holds: its rows (as dump() gives them), read in the same session."""
    order = [t for t in FIRST_TABLES if t in tables] + sorted(t for t in tables if t not in FIRST_TABLES)
    script = "SET AUTODDL OFF;\n"
    for table in order:
        if table in SKIPPED:
            continue
        cols = tables[table]
        script += (f"INSERT INTO {table} ({', '.join(c[0] for c in cols)}) "
                   f"VALUES ({', '.join(literal(table, *c) for c in cols)});\n")
    return parsed_dump(isql(database, script + extra + "COMMIT;\n" + dump_script(tables)).stdout, tables)


def dump_script(tables, tag=""):
    """The queries of dump(), in list mode: each row's table (after `tag`) as TABELA, its values as LINHA."""
    script = "SET LIST ON;\n"
    for table, cols in tables.items():
        exprs = []
        for column, ftype, *_ in cols:
            value = f"CAST(SUBSTRING({column} FROM 1 FOR 200) AS VARCHAR(200))" if ftype == 261 else column
            exprs.append(f"COALESCE(CAST({value} AS VARCHAR(300)), '<nulo>')")
        line = " || '|' || ".join(exprs)
        script += f"SELECT '{tag}{table}' AS TABELA, {line} AS LINHA FROM {table};\n"
    return script


def parsed_dump(output, tables, tag=""):
    """{table: sorted rows} of dump_script's answer (of the tables of `tag`)."""
    rows, table = {t: [] for t in tables}, None
    for line in output.splitlines():
        if line.startswith("TABELA"):
            name = line.split(None, 1)[1].strip()
            table = name[len(tag):] if name.startswith(tag) and name[len(tag):] in rows else None
        elif line.startswith("LINHA") and table:
            rows[table].append(line[5:].strip())
    return {t: sorted(r) for t, r in rows.items()}


def dump(database, tables):
    """{table: sorted rows} of the given columns of each table, every value as text."""
    return parsed_dump(isql(database, dump_script(tables)).stdout, tables)


# ---------------------------------------------------------------------------
# What an upgraded database must be

@functools.cache
def upgrade_module():
    """scripts/upgrade-db loaded as a module, to read its tables."""
    loader = importlib.machinery.SourceFileLoader("upgrade_db", UPGRADE)
    script = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(script)
    return script


RETIRED_TABLES = None


def retired_tables():
    """The tables the upgrade retires (its list RETIRED)."""
    global RETIRED_TABLES
    if RETIRED_TABLES is None:
        RETIRED_TABLES = {what for kind, what, _ in upgrade_module().RETIRED if kind == "T"}
    return RETIRED_TABLES


# What an upgraded database tells of itself, in list mode (each answer a FATO): the open register in
# caixa_aberto, the town found without its accent, each generator behind its table's highest code.
FACTS = """SELECT CAST('aberto ' || LIST(CAIXA) AS VARCHAR(1000)) AS FATO FROM caixa_aberto;
SELECT 'cidade ' || NOME AS FATO FROM cidades WHERE NOME = 'sao paulo';
SET TERM ^ ;
EXECUTE BLOCK RETURNS (FATO VARCHAR(80)) AS
DECLARE m BIGINT; DECLARE v BIGINT; DECLARE g VARCHAR(40); DECLARE t VARCHAR(40);
BEGIN
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :g DO
  BEGIN
    t = IIF(g = 'COD_PEDIDO', 'PEDIDO', SUBSTRING(g FROM 5));
    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'CODIGO' AND RDB$RELATION_NAME = :t)) THEN
    BEGIN
      EXECUTE STATEMENT 'SELECT MAX(CODIGO) FROM ' || t INTO :m;
      EXECUTE STATEMENT 'SELECT GEN_ID(' || g || ', 0) FROM RDB$DATABASE' INTO :v;
      IF (m > v) THEN BEGIN FATO = 'atrasado ' || g; SUSPEND; END
    END
  END
END^
SET TERM ; ^
"""
# The open register takes bookings and the tax table a 9-digit service code (both undone); then, the last
# statement, a second register must not open beside the open one: the session ends on its error.
BOOKINGS = f"""SET AUTODDL OFF;
INSERT INTO sangria (CODIGO, CAIXA, VALOR, TIPO) VALUES (GEN_ID(GEN_SANGRIA, 1), {CODE}, 10, 'S');
INSERT INTO NCM (CODIGO, DESCRICAO) VALUES ('123456789', 'serviço');
ROLLBACK;
SELECT 'reservas desfeitas' AS FATO FROM RDB$DATABASE;
INSERT INTO caixa (CODIGO, SIT) VALUES (1, 'A');
ROLLBACK;
"""


def check_upgraded(label, database, backup, before, seeds, new_structure, flags=""):
    """The upgraded database against a new one: its structure, the rows it had, the seed rows, the open register,
    the towns and the generators; and the database of before (`backup`) against the rows it had. Read in two
    sessions: the structure; the rest, from the backup on, then connected to the database. The answers of the
    query `flags` (list mode, each a BANDEIRA) are returned."""
    got = structure(database)
    if got != new_structure:
        diff = "\n".join(list(difflib.unified_diff(got.splitlines(), new_structure.splitlines(), lineterm=""))[:60])
        fail(f"{label}: a estrutura difere da de um banco novo:\n{diff}")
    # The tables the upgrade retires go with their rows.
    retired = retired_tables()
    kept = {table: cols for table, cols in before["columns"].items() if table not in retired}
    upgraded = through_server(database) or database
    read = isql(backup, dump_script(before["columns"], "B ") + f"CONNECT '{upgraded}';\n" + dump_script(kept, "A ")
                + dump_script(seeds["columns"], "N ") + FACTS + flags + BOOKINGS, check=False)
    if upgraded != database:
        released(database)
    facts = [line.split(None, 1)[1].strip() for line in read.stdout.splitlines()
             if line.startswith("FATO ")]
    if "reservas desfeitas" not in facts:
        fail(f"{label}: a conferência do banco atualizado falhou: {read.stderr}")
    if read.returncode == 0:
        fail(f"{label}: um segundo caixa abriu ao lado do aberto")
    if parsed_dump(read.stdout, before["columns"], "B ") != before["rows"]:
        fail(f"{label}: a cópia de antes não tem as linhas de antes")
    after = parsed_dump(read.stdout, kept, "A ")
    for table, rows in before["rows"].items():
        # The version is raised (a new database's seed row, checked below).
        if table == "VERSAO_BANCO" or table in retired:
            continue
        # Towns are only added; every other table keeps exactly its rows.
        changed = set(rows) - set(after[table]) if table == "CIDADES" else set(rows) ^ set(after[table])
        if changed:
            fail(f"{label}: linhas de {table} mudaram: {sorted(changed)[:5]}")
    # The seed rows of a new database are there too.
    rows_now = parsed_dump(read.stdout, seeds["columns"], "N ")
    for table, rows in seeds["rows"].items():
        missing = set(rows) - set(rows_now[table])
        if missing:
            fail(f"{label}: faltam em {table} linhas de um banco novo: {sorted(missing)[:5]}")
    if f"aberto {CODE}" not in facts:
        fail(f"{label}: o caixa aberto não está em caixa_aberto: {facts}")
    if "cidade São Paulo" not in facts:
        fail(f"{label}: a busca de cidade sem acento não acha São Paulo: {facts}")
    late = [f for f in facts if f.startswith("atrasado")]
    if late:
        fail(f"{label}: geradores atrás do maior código: {late}")
    return [line.split(None, 1)[1].strip() for line in read.stdout.splitlines() if line.startswith("BANDEIRA ")]


# A folder where the entries of the suite keep the new database they all start from (CTest names one in the
# build tree): made once by the first entry that needs it, copied by the others (tests/scripts/guardado.py).
SAVED = os.environ.get("PDV_BANCOS_GUARDADOS")


def read_new(path):
    """The structure of a new database (the server's user's file) and its rows {"columns", "rows"}."""
    server_owned(path)
    cols = columns(path)
    return [structure(path), {"columns": cols, "rows": dump(path, cols)}]


def new_database(work):
    """A database as create-db makes it today (novo.fdb in `work`, the server's user's file), its structure and
    its rows {"columns", "rows"}: a copy of the one the suite keeps (SAVED) when made from the same files and
    read by this same test, else made (and kept there for the next entries). By hand, without SAVED, it is
    made in `work`."""
    path = os.path.join(work, "novo.fdb")
    new_structure, rows = guardado.banco_do_create_db(SAVED or os.path.join(work, "guardado"), path,
                                                      fontes=[os.path.abspath(__file__)], le=read_new, env=ENV)
    return server_owned(path), new_structure, rows


def versions(first, last):
    all_schemas = schemas()
    chosen = all_schemas[first:last + 1]
    work = work_dir()
    new_db, new_structure, seeds = new_database(work)
    names = [n for n, _ in all_schemas]
    towns_from = next(i for i, n in enumerate(names) if n.endswith(FIRST_WITH_TOWNS))

    def one(index_and_schema):
        index, (label, text) = index_and_schema
        database = os.path.join(work, label + ".fdb")
        tables = create(database, text, first + index >= towns_from)
        waiting = any(c[0] == "MENSAGEM" for c in tables.get("NFCE", [])) and "NAO_REGISTRADA" not in [
            c[0] for c in tables.get("NFCE", [])]
        # A draft the authority did not know yet, told only by its message.
        draft = ("INSERT INTO NFCE (CODIGO, STATUS, MENSAGEM) VALUES (987654, 'R', "
                 "'Ainda não registrada pela SEFAZ, que pode registrá-la até 15/12/2026 12:10:00');\n")
        before = {"columns": tables, "rows": fill(database, tables, draft if waiting else "")}
        result = upgrade(database)
        if result.returncode != 0:
            fail(f"{label}: saída {result.returncode}: {result.stderr}")
        if "o banco de antes ficou em" not in result.stdout:
            fail(f"{label}: não disse onde ficou a cópia: {result.stdout}")
        backup = shlex.split(result.stdout.rsplit("ficou em ", 1)[1])[0]
        flags = check_upgraded(label, database, backup, before, seeds, new_structure,
                               "SELECT CODIGO || ' ' || NAO_REGISTRADA AS BANDEIRA FROM NFCE ORDER BY CODIGO;\n"
                               if waiting else "")
        if waiting:
            if "987654 S" not in flags or any(f.endswith(" S") for f in flags if not f.startswith("987654 ")):
                fail(f"{label}: o rascunho ainda não registrado não ficou marcado, ou outro ficou: {flags}")
        # Run again: nothing to do, no copy made.
        again = upgrade(database)
        if again.returncode != 0 or again.stdout or again.stderr:
            fail(f"{label}: a segunda execução fez algo: {again.returncode} {again.stdout} {again.stderr}")
        os.unlink(backup)
        os.unlink(database)
        return label

    # Two at a time: each database is made and upgraded by isql processes of its own.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for label in pool.map(one, enumerate(chosen)):
            print(f"upgrade-db: {label} atualizado, linhas mantidas, segunda execução sem mudanças")
    shutil.rmtree(work)


def work_dir():
    # Databases are written with forced writes: on tmpfs they take seconds, not minutes.
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    return server_owned(tempfile.mkdtemp(prefix="pdv-upgrade-db-", dir=base))


def sub_dir(work):
    return server_owned(tempfile.mkdtemp(dir=work))


# ---------------------------------------------------------------------------
# Kills at each step, refusals, the held file, the schema reader

# Stands in for isql-fb: counts the calls and, at the one asked, kills the
# upgrade before the call, while it runs (once its engine has written the
# database it was given, its last argument), or after it; changes that
# database after it, as another program would (the script PARADA_MUDA); fills
# the disk before it; or types Ctrl-C (SIGINT to the whole process group) while
# it runs.
KILLER = """#!/bin/bash
written() {  # process, database: waits until the process wrote the database or ended (30 s at most)
  local was i
  was="$(stat -c %y "$2")"
  for ((i = 0; i < 600; i++)); do
    [ "$(stat -c %y "$2")" != "$was" ] && return 0
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
}
n=$(( $(cat "$PARADA_CONTA") + 1 )); echo $n > "$PARADA_CONTA"
if [ "$n" -eq "$PARADA_EM" ]; then
  case "$PARADA_QUANDO" in
    antes) kill -9 $PPID; exit 137 ;;
    durante) /usr/bin/isql-fb "$@" <&0 & written $! "${@: -1}"; kill -9 $PPID $!; exit 137 ;;
    depois) /usr/bin/isql-fb "$@"; rc=$?; kill -9 $PPID; exit $rc ;;
    muda) /usr/bin/isql-fb "$@"; rc=$?
          /usr/bin/isql-fb -q -bail -ch UTF8 -user SYSDBA "${@: -1}" < "$PARADA_MUDA" || exit 1; exit $rc ;;
    enche) dd if=/dev/zero of="$PARADA_ENCHE" bs=1M 2>/dev/null ;;
    ctrl-c) ( written $$ "${@: -1}"; kill -INT 0 ) & ;;
  esac
fi
exec /usr/bin/isql-fb "$@"
"""


def killer_env(work, at, when, **extra):
    """The environment that makes the stand-in act at isql call `at`."""
    bin_dir = os.path.join(work, "bin")
    if not os.path.exists(bin_dir):
        os.makedirs(bin_dir)
        with open(os.path.join(bin_dir, "isql-fb"), "w") as f:
            f.write(KILLER)
        os.chmod(os.path.join(bin_dir, "isql-fb"), 0o755)
    counter = os.path.join(work, "conta")
    with open(counter, "w") as f:
        f.write("0")
    return dict(ENV, PATH=bin_dir + os.pathsep + ENV["PATH"], PARADA_CONTA=counter, PARADA_EM=str(at),
                PARADA_QUANDO=when, **extra)


def killed_runs(work, database, new_structure):
    """The upgrade killed at each of its steps: the original untouched each time, nothing left in TMPDIR,
    a last run finishes."""
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    original = snapshot(database)
    # isql calls of an upgrade: the catalog of the original (with the
    # generators of a database already of the schema's version), the catalog of
    # the copy with the checks of its rows, the changes (and the copy's version
    # read after them); killed after the last one, it has not swapped yet.
    points = [(n, "antes") for n in range(1, 4)] + [(n, "durante") for n in range(1, 4)] + [(3, "depois")]
    for at, when in points:
        result = upgrade(database, killer_env(work, at, when, TMPDIR=tmp))
        if result.returncode != -9:
            fail(f"parada {when} da chamada {at}: a atualização não foi parada ({result.returncode}): "
                 f"{result.stdout} {result.stderr}")
        if snapshot(database, original) != original:
            fail(f"parada {when} da chamada {at}: o banco original mudou")
        if os.listdir(tmp):
            fail(f"parada {when} da chamada {at}: ficaram arquivos temporários: {os.listdir(tmp)}")
        print(f"upgrade-db: parada {when} da chamada {at} do isql: o banco ficou como era")
    result = upgrade(database)
    if result.returncode != 0:
        fail(f"a execução depois das paradas falhou: {result.stderr}")
    if structure(database) != new_structure:
        fail("a execução depois das paradas não deixou a estrutura de um banco novo")
    if os.path.exists(database + ".atualizando"):
        fail("a cópia de trabalho de uma execução parada ficou no disco")
    # A generator left behind its table (a stop of an earlier upgrade between
    # its creation and its setting): the next run moves it past the highest code,
    # in the session that reads the catalog. Killed before, during or after that
    # session, the database keeps its rows and structure, the generator is
    # behind or past (never in between), and a later run moves it.
    isql(database, "SET GENERATOR GEN_NFCE TO 0;\nCOMMIT;\n")
    behind = values(database, "SELECT GEN_ID(GEN_NFCE, 0) - MAX(CODIGO) FROM nfce;")
    current = snapshot(database)
    for when in ("antes", "durante", "depois"):
        result = upgrade(database, killer_env(work, 1, when, TMPDIR=tmp))
        gap = values(database, "SELECT GEN_ID(GEN_NFCE, 0) - MAX(CODIGO) FROM nfce;")
        if result.returncode != -9 or gap not in (behind, ["0"]) or snapshot(database, current) != current:
            fail(f"parada {when} da conferência dos geradores: saída {result.returncode}, gerador {gap} (antes "
                 f"{behind}), o banco {'mudou' if snapshot(database, current) != current else 'ficou'}")
        if os.listdir(tmp) or os.path.exists(database + ".atualizando"):
            fail(f"parada {when} da conferência dos geradores: ficaram arquivos: {os.listdir(tmp)}")
        print(f"upgrade-db: parada {when} da conferência dos geradores: o banco ficou inteiro, gerador {gap}")
    result = upgrade(database)
    moved = values(database, "SELECT GEN_ID(GEN_NFCE, 0) - MAX(CODIGO) FROM nfce;")
    if result.returncode != 0 or moved != ["0"]:
        fail(f"o gerador atrasado não passou do maior código: {moved} {result.stderr}")


def changed_before_the_hold(work, oldest_text, new_structure):
    """Another program changes the structure between the upgrade's first read of the file and its hold (here a
    table of the schema created by hand): the upgrade plans from what the copy has, and ends as a new database."""
    database = os.path.join(work, "mudado.fdb")
    tables = create(database, oldest_text, False)
    script = upgrade_module()
    made = next(stmt for stmt in script.read_schema().stmts
                if (m := script.CREATE_TABLE.match(stmt)) and script.name(m.group(1)) not in tables
                and "REFERENCES" not in stmt.upper())
    change = os.path.join(work, "mudanca.sql")
    with open(change, "w", encoding="utf-8") as f:
        f.write(f"{made};\nCOMMIT;\n")
    result = upgrade(database, killer_env(work, 1, "muda", PARADA_MUDA=change))
    if result.returncode != 0 or structure(database) != new_structure:
        fail(f"estrutura mudada entre a leitura e a trava ({' '.join(made.split()[:3])}): saída "
             f"{result.returncode}: {result.stderr}")
    print(f"upgrade-db: {' '.join(made.split()[:3])} feito por outro programa antes da trava: o plano veio da cópia")


def refusals(work, oldest_text):
    """Two registers open and a waiter at 150 %: refused in Portuguese, nothing changed; the path (a folder
    with a blank) quoted wherever it is told."""
    folder = os.path.join(work, "dados do bar")
    os.makedirs(folder)
    server_owned(folder)
    database = os.path.join(folder, "recusado.fdb")
    fill(database, create(database, oldest_text, False), "INSERT INTO caixa (CODIGO, SIT) VALUES (900002, 'A');\n"
                                                         "UPDATE garcon SET COMISSAO = 150 WHERE CODIGO = 900001;\n")
    original = snapshot(database)
    result = upgrade(database)
    if result.returncode != 1:
        fail(f"recusa: saída {result.returncode}: {result.stderr}")
    for text in (f"upgrade-db: {shlex.quote(database)} não foi atualizado e nada nele mudou",
                 "há 2 caixas abertos (códigos 900001, 900002) e esta versão admite um só",
                 "linha(s) da tabela GARCON (códigos 900001) não cumprem a regra nova CK_GARCON_COMISSAO",
                 f"rode de novo: sudo scripts/upgrade-db {shlex.quote(database)}"):
        if text not in result.stderr:
            fail(f"recusa sem '{text}': {result.stderr}")
    # Closing them in the earlier program gives each its closing report: that comes first, the statement that
    # skips it only where the program cannot close them.
    close, statement = result.stderr.find("Feche os caixas a mais no programa da versão anterior"), \
        result.stderr.find("UPDATE caixa SET SIT = 'F'")
    if not 0 <= close < statement or "sem relatório de fechamento" not in result.stderr:
        fail(f"recusa: fechar no programa anterior não vem antes do UPDATE sem relatório: {result.stderr}")
    if "Traceback" in result.stderr or snapshot(database, original) != original:
        fail(f"recusa: o banco mudou ou o script quebrou: {result.stderr}")
    if os.listdir(folder) != ["recusado.fdb"]:
        fail(f"recusa: ficaram arquivos: {os.listdir(folder)}")
    # Fixed as the message says, it goes through.
    isql(database, "UPDATE caixa SET SIT = 'F' WHERE CODIGO = 900002;\n"
                   "UPDATE garcon SET COMISSAO = 15 WHERE CODIGO = 900001;\nCOMMIT;\n")
    result = upgrade(database)
    if result.returncode != 0 or not result.stdout.startswith(f"upgrade-db: {shlex.quote(database)} atualizado da "):
        fail(f"depois de corrigido: {result.stdout} {result.stderr}")
    backup = result.stdout.rsplit("ficou em ", 1)[1].strip()
    if not os.path.isfile(shlex.split(backup)[0]) or backup != shlex.quote(shlex.split(backup)[0]):
        fail(f"depois de corrigido: o banco de antes não foi dito como se cola no shell: {result.stdout}")
    print("upgrade-db: caixas abertos a mais e comissão acima de 100 % recusados antes de qualquer mudança")


def unusable(work, new_db):
    """A file that is no database, an empty one and a missing one: exit 1 with the reason (make run stops);
    one held by an engine: exit 3, the one exit that lets make run go on. Each file as it was."""
    text = os.path.join(work, "texto.fdb")
    with open(text, "w") as f:
        f.write("não é um banco")
    empty = os.path.join(work, "vazio.fdb")
    open(empty, "w").close()
    held = os.path.join(work, "preso.fdb")
    copy_of(new_db, held)
    isql(held, "DELETE FROM versao_banco;\nCOMMIT;\n")
    fd = os.open(held, os.O_RDWR)
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    try:
        for path, code, why in ((text, 1, "não é um banco Firebird"),
                                (empty, 1, "o arquivo está vazio (0 bytes), não é um banco Firebird"),
                                (held, 3, "o mantém aberto")):
            before = digest(path)
            result = upgrade(path)
            if result.returncode != code or why not in result.stderr or digest(path) != before:
                fail(f"{path}: saída {result.returncode}, {result.stderr}")
            if code != 3 and "mantém aberto" in result.stderr:
                fail(f"{path}: dito como preso pelo servidor: {result.stderr}")
    finally:
        os.close(fd)
    missing = upgrade(os.path.join(work, "nao-existe.fdb"))
    if missing.returncode != 1 or "o arquivo não existe" not in missing.stderr:
        fail(f"arquivo que não existe: saída {missing.returncode}, {missing.stderr}")
    print("upgrade-db: arquivo que não é banco, vazio ou ausente: saída 1; banco preso: saída 3; nada mudou")


def with_schema(work, text):
    """A program folder whose resources/schema.sql is the given text."""
    root = tempfile.mkdtemp(dir=work)
    os.makedirs(os.path.join(root, "scripts"))
    os.makedirs(os.path.join(root, "resources"))
    shutil.copy(UPGRADE, os.path.join(root, "scripts"))
    shutil.copy(os.path.join(ROOT, "scripts", "rota-ini.sh"), os.path.join(root, "scripts"))
    shutil.copy(os.path.join(ROOT, "resources", "municipios.sql"), os.path.join(root, "resources"))
    with open(os.path.join(root, "resources", "schema.sql"), "w", encoding="utf-8") as f:
        f.write(text)
    return os.path.join(root, "scripts", "upgrade-db")


def schema_reader(work, new_db):
    """Texts today's schema happens not to hold: parentheses and ; in strings and names, no last ;."""
    with open(os.path.join(ROOT, "resources", "schema.sql"), encoding="utf-8") as f:
        current = f.read()
    version = int(re.search(r"INSERT INTO versao_banco \(VERSAO\) VALUES \((\d+)\)", current).group(1))
    newer = current.replace(f"VALUES ({version});", f"VALUES ({version + 1});")
    newer = newer.replace("CREATE TABLE caixa_marcou (\n",
                          "CREATE TABLE caixa_marcou (\n  NOTA  VARCHAR(20) DEFAULT 'a (b; c' NOT NULL,\n"
                          "  DEPOIS  INTEGER,\n", 1)
    newer += ('\nCREATE TABLE "NOTA;FISCAL" (X VARCHAR(10) DEFAULT \'))\');\n'
              "CREATE INDEX IX_CAIXA_MARCOU_DEPOIS ON caixa_marcou (DEPOIS)")
    database = os.path.join(work, "leitor.fdb")
    copy_of(new_db, database)
    script = with_schema(work, newer)
    result = subprocess.run([sys.executable, script, database], capture_output=True, text=True, env=ENV)
    if result.returncode != 0:
        fail(f"esquema com parênteses e ; em textos: {result.stderr}")
    have = values(database, """SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS
 WHERE RDB$RELATION_NAME IN ('CAIXA_MARCOU', 'NOTA;FISCAL');
SELECT 'indice ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CAIXA_MARCOU_DEPOIS';""")
    for wanted in ("CAIXA_MARCOU.NOTA", "CAIXA_MARCOU.DEPOIS", "NOTA;FISCAL.X", "indice IX_CAIXA_MARCOU_DEPOIS"):
        if wanted not in have:
            fail(f"o leitor do esquema perdeu {wanted}: {have}")
    # An unterminated quote: refused clearly, nothing changed.
    broken = with_schema(work, current + "\nCREATE TABLE quebrada (A VARCHAR(5) DEFAULT 'abc);\n")
    database = os.path.join(work, "leitor2.fdb")
    copy_of(new_db, database)
    isql(database, "DELETE FROM versao_banco;\nCOMMIT;\n")
    before = snapshot(database)
    result = subprocess.run([sys.executable, broken, database], capture_output=True, text=True, env=ENV)
    if (result.returncode != 1 or "texto aberto na linha" not in result.stderr or "Traceback" in result.stderr
            or snapshot(database, before) != before):
        fail(f"aspas sem fechamento: {result.returncode} {result.stderr}")
    print("upgrade-db: o leitor do esquema lê parênteses e ; em textos e nomes e o último comando sem ;")


# ---------------------------------------------------------------------------
# Full disks, the copy's mode, Ctrl-C, a read-only folder, the syncs

MB = 2**20
MARGIN = 64 * MB  # what upgrade-db asks free beyond the database's size


class Mount:
    """A small tmpfs of its own: a disk that fills, runs out of inodes or turns read-only. Its root is closed
    to others' writes (0755) as a bar's data folder is (a tmpfs is made 1777 otherwise, which upgrade-db
    refuses), and is the suite's server's user's, who makes databases in it."""

    def __init__(self, work, name, options):
        self.path = os.path.join(work, name)
        os.makedirs(self.path)
        owner = f",uid={SERVER_USER.pw_uid},gid={SERVER_USER.pw_gid}" if SERVER_USER else ""
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"{options},mode=0755{owner}", "tmpfs", self.path],
                                capture_output=True, text=True)
        if result.returncode != 0:
            print(f"upgrade-db: sem tmpfs próprio ({result.stderr.strip()}): casos de disco não testados")
            sys.exit(77)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        subprocess.run(["umount", "-l", self.path], check=True)


def older(source, path, padding=0):
    """A database of the schema's previous version, made dense `padding` bytes larger at its end (the room a
    Firebird file keeps), owned by a user of its own with mode 0640."""
    copy_of(source, path)
    isql(path, "UPDATE versao_banco SET VERSAO = VERSAO - 1;\nCOMMIT;\n")
    with open(path, "ab") as f:
        for _ in range(padding // MB):
            f.write(bytes(MB))
    os.chown(path, 4321, 4321)
    os.chmod(path, 0o640)
    return path


def fill_disk(folder):
    """The folder's disk filled up to its last byte; the filler's path."""
    filler = os.path.join(folder, "enchimento")
    subprocess.run(["dd", "if=/dev/zero", f"of={filler}", "bs=1M"], capture_output=True)
    return filler


def check_refused(label, result, database, before, wanted):
    if result.returncode != 1 or "Traceback" in result.stderr or "Errno" in result.stderr:
        fail(f"{label}: saída {result.returncode}: {result.stderr}")
    for text in wanted + ["não foi atualizado e nada nele mudou"]:
        if text not in result.stderr:
            fail(f"{label}: a mensagem não diz '{text}': {result.stderr}")
    if os.path.lexists(database + ".atualizando"):
        fail(f"{label}: a cópia ficou no disco")
    if snapshot(database, before) != before:
        fail(f"{label}: o banco original mudou")


def leftover_on_a_nearly_full_disk(work, new_db):
    """A killed run's whole copy beside the database: it is removed before the free space is measured, and
    the upgrade goes through where the database, its copy and the margin fit."""
    size = 32 * MB
    with Mount(work, "quase-cheio", f"size={2 * size + MARGIN + 24 * MB}") as disk:
        database = older(new_db, os.path.join(disk.path, "VANTORA.FDB"), size - os.path.getsize(new_db))
        shutil.copyfile(database, database + ".atualizando")
        free = shutil.disk_usage(disk.path).free
        if free >= os.path.getsize(database) + MARGIN:
            fail(f"o disco de teste não está quase cheio: {free // MB} MB livres")
        result = upgrade(database)
        if result.returncode != 0:
            fail(f"cópia que sobrou num disco quase cheio: saída {result.returncode}: {result.stderr}")
        if os.path.lexists(database + ".atualizando"):
            fail("a cópia que sobrou continua no disco")
    print("upgrade-db: a cópia de uma execução parada é apagada antes de medir o espaço, e a atualização passa")


def copy_while_written(work, new_db):
    """The copy, watched while it is written, is never readable by others and has the database's owner once it
    holds a byte; the disk filled in the middle of it: the partial copy removed, the space to free told in
    Portuguese, the original as it was, and a run with the space back goes through."""
    size = 256 * MB
    with Mount(work, "copia", f"size={2 * size + MARGIN + 16 * MB}") as disk:
        database = older(new_db, os.path.join(disk.path, "VANTORA.FDB"), size)
        before = snapshot(database)
        info = os.stat(database)
        copy = database + ".atualizando"
        for attempt in range(5):
            run = subprocess.Popen([sys.executable, UPGRADE, database], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, env=ENV)
            seen = None
            while run.poll() is None:
                try:
                    seen = os.stat(copy)
                except FileNotFoundError:
                    continue
                if seen.st_size > 0:
                    run.send_signal(signal.SIGSTOP)
                    seen = os.stat(copy)
                    break
                if stat.S_IMODE(seen.st_mode) & 0o077:
                    break
            if seen is None:
                fail(f"a cópia não foi vista enquanto era escrita: {run.communicate()}")
            mode = stat.S_IMODE(seen.st_mode)
            if mode & 0o077 or (seen.st_size and (seen.st_uid, seen.st_gid) != (info.st_uid, info.st_gid)):
                run.kill()
                run.communicate()
                fail(f"a cópia, com {seen.st_size} bytes, tem modo {mode:o} e dono {seen.st_uid}:{seen.st_gid} "
                     f"(o banco: 640, {info.st_uid}:{info.st_gid})")
            if seen.st_size < info.st_size:
                break
            run.send_signal(signal.SIGCONT)
            run.communicate()
            shutil.copyfile(new_db, database)
            database = older(new_db, database, size)
            before = snapshot(database)
        else:
            fail("a cópia terminou antes de ser vista no meio, em cinco tentativas")
        filler = fill_disk(disk.path)
        run.send_signal(signal.SIGCONT)
        out, err = run.communicate()
        os.unlink(filler)
        check_refused("disco cheio no meio da cópia", subprocess.CompletedProcess(run.args, run.returncode, out, err),
                      database, before, ["a cópia do banco parou no meio (o disco está cheio", "foi apagada",
                                         "libere pelo menos"])
        check_figures("disco cheio no meio da cópia", err)
        result = upgrade(database)
        if result.returncode != 0:
            fail(f"a execução com o espaço de volta falhou: {result.stderr}")
    print(f"upgrade-db: a cópia é escrita com modo {mode:o} e o dono do banco; o disco cheio no meio dela apaga "
          "a cópia e diz o que liberar; a próxima execução passa")


FIGURES = re.compile(r"São precisos (\d+) MB livres .* e há (\d+) MB: libere pelo menos (\d+) MB")


def check_figures(label, message):
    """The space to free told so that the figures add up as printed: needed = there + to free."""
    told = FIGURES.search(message)
    if not told or int(told.group(2)) + int(told.group(3)) != int(told.group(1)):
        fail(f"{label}: os números do espaço não somam como escritos: {message}")
    return [int(g) for g in told.groups()]


def free_space_figures():
    """The message of a disk without room, for sizes needed and rooms left at every fraction of a MB: the
    figures add up as printed, and freeing what it says makes the need fit."""
    script = upgrade_module()
    fractions = (0, 1, MB // 3, MB // 2, MB - 1)
    for need_mb, room_mb in ((325, 5), (65, 0), (64, 63), (1025, 1024)):
        for need_fraction in fractions:
            for room_fraction in fractions:
                need = need_mb * MB + need_fraction
                room = room_mb * MB + room_fraction
                if room >= need:
                    continue
                label = f"precisa {need} bytes, há {room}"
                message = script.no_room("/srv/dados ção", need, room, "a cópia do banco não cabe")
                wanted, there, to_free = check_figures(label, message)
                if wanted * MB < need or there * MB > room or room + to_free * MB < need:
                    fail(f"{label}: {message}")
    print("upgrade-db: os números do espaço somam como escritos em cada fração de MB")


def refused_with_room_left(work, new_db):
    """The disk refuses a write of the copy while it has room (a file system's reserve, space freed since): the
    message says the room is there and never asks to free space."""
    database = older(new_db, os.path.join(work, "reserva.fdb"), 64 * MB)
    before = snapshot(database)
    result = subprocess.run(["strace", "-f", "--seccomp-bpf", "-qq", "-o", os.devnull, "-e", "trace=sendfile",
                             "-e", "inject=sendfile:error=ENOSPC:when=2", sys.executable, UPGRADE, database],
                            capture_output=True, text=True, env=ENV)
    check_refused("o disco recusa a cópia tendo espaço", result, database, before,
                  ["a cópia do banco parou no meio (o disco está cheio", "que bastariam"])
    if "libere pelo menos" in result.stderr:
        fail(f"o disco recusa a cópia tendo espaço: pede para liberar espaço que há: {result.stderr}")
    print("upgrade-db: o disco que recusa a cópia tendo espaço é dito assim, sem pedir para liberar o que há")


def no_inode_left(work, new_db):
    """No inode left for the copy: told in Portuguese, nothing left behind."""
    with Mount(work, "inodes", f"size={MARGIN + 32 * MB},nr_inodes=16") as disk:
        database = older(new_db, os.path.join(disk.path, "VANTORA.FDB"))
        before = snapshot(database)
        n = 0
        try:
            while True:
                open(os.path.join(disk.path, f"ocupa{n}"), "w").close()
                n += 1
        except OSError:
            pass
        check_refused("sem inodes", upgrade(database), database, before,
                      ["a cópia do banco não pôde ser criada", "sem espaço ou sem inodes livres"])
    print("upgrade-db: sem inodes para a cópia: dito em português, nada ficou")


def disk_fills_during_the_changes(work, oldest_text):
    """The disk fills while the copy gets the changes (an old database, the towns to add): told in Portuguese
    with what to free, the copy removed, the original as it was."""
    with Mount(work, "mudancas", f"size={MARGIN + 48 * MB}") as disk:
        database = os.path.join(disk.path, "VANTORA.FDB")
        fill(database, create(database, oldest_text, False))
        before = snapshot(database)
        filler = os.path.join(disk.path, "enchimento")
        result = upgrade(database, killer_env(work, 3, "enche", PARADA_ENCHE=filler))
        os.unlink(filler)
        check_refused("disco cheio nas mudanças", result, database, before,
                      ["o disco encheu durante as mudanças na cópia, que foi apagada", "libere pelo menos"])
        if "recusada pelo Firebird" in result.stderr:
            fail(f"disco cheio dito como recusa do Firebird: {result.stderr}")
    print("upgrade-db: o disco cheio durante as mudanças é dito em português, a cópia apagada")


def ctrl_c(work, new_db):
    """Ctrl-C (SIGINT to the whole process group, isql included) while the copy gets the changes: told in
    Portuguese, no traceback, no copy and no temporary left, the original as it was."""
    database = older(new_db, os.path.join(work, "ctrl c.fdb"))
    before = snapshot(database)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    env = killer_env(work, 3, "ctrl-c", TMPDIR=tmp)
    result = subprocess.run([sys.executable, UPGRADE, database], capture_output=True, text=True, env=env,
                            start_new_session=True)
    if result.returncode != 128 + signal.SIGINT or "KeyboardInterrupt" in result.stderr:
        fail(f"Ctrl-C: saída {result.returncode}: {result.stderr}")
    if (f"interrompido (SIGINT); {shlex.quote(database)} não foi atualizado e nada nele mudou"
            not in result.stderr):
        fail(f"Ctrl-C não dito em português, com o caminho como se cola no shell: {result.stderr}")
    if os.path.lexists(database + ".atualizando") or os.listdir(tmp) or snapshot(database, before) != before:
        fail(f"Ctrl-C deixou a cópia ({os.path.lexists(database + '.atualizando')}), temporários "
             f"({os.listdir(tmp)}) ou mudou o banco")
    print("upgrade-db: Ctrl-C dito em português, nada ficou para trás")


def read_only_folder(work, new_db):
    """A database on a read-only file system: told as it is, exit 1 (make run stops), not as held (3)."""
    with Mount(work, "somente-leitura", f"size={MARGIN}") as disk:
        database = older(new_db, os.path.join(disk.path, "VANTORA.FDB"))
        subprocess.run(["mount", "-o", "remount,ro", disk.path], check=True)
        result = upgrade(database)
        if (result.returncode != 1 or "não aceita escrita" not in result.stderr or "mantém aberto" in result.stderr
                or "Traceback" in result.stderr):
            fail(f"pasta somente leitura: saída {result.returncode}: {result.stderr}")
    print("upgrade-db: pasta somente leitura: dito como é, saída 1")


SYNCED = re.compile(r'^\d+\s+(?:openat\(AT_FDCWD, "([^"]+)", ([^,)]+).*= (\d+)|fsync\((\d+)\)\s+= 0|'
                    r'rename\("([^"]+)", "([^"]+)"\)\s+= 0)')


def syncs(work, new_db):
    """Traced: the copy is synced after its last change and before the rename, the folder after the rename."""
    database = older(new_db, os.path.join(work, "sincronia.fdb"))
    trace = os.path.join(work, "strace.txt")
    result = subprocess.run(["strace", "-f", "--seccomp-bpf", "-qq", "-o", trace, "-e", "trace=openat,fsync,rename",
                             sys.executable, UPGRADE, database], capture_output=True, text=True, env=ENV)
    if result.returncode != 0:
        fail(f"sob strace: {result.stderr}")
    events, open_fds = [], {}
    with open(trace) as f:
        for line in f:
            m = SYNCED.match(line)
            if not m:
                continue
            if m.group(1):
                open_fds[m.group(3)] = m.group(1)
            elif m.group(4):
                events.append(("fsync", open_fds.get(m.group(4))))
            else:
                events.append(("rename", m.group(5), m.group(6)))
    copy, folder = database + ".atualizando", os.path.dirname(database)
    wanted = [("fsync", copy), ("rename", copy, database), ("fsync", folder)]
    got = [e for e in events if e in wanted]
    if got != wanted:
        fail(f"sincronias fora de ordem: {events}")
    print("upgrade-db: strace mostra fsync da cópia, rename e fsync da pasta, nessa ordem")


def disks():
    free_space_figures()
    work = work_dir()
    new_db, _, _ = new_database(work)
    oldest_text = schemas()[0][1]
    try:
        for step in (lambda d: leftover_on_a_nearly_full_disk(d, new_db), lambda d: copy_while_written(d, new_db),
                     lambda d: refused_with_room_left(d, new_db),
                     lambda d: no_inode_left(d, new_db), lambda d: disk_fills_during_the_changes(d, oldest_text),
                     lambda d: ctrl_c(d, new_db), lambda d: read_only_folder(d, new_db), lambda d: syncs(d, new_db)):
            sub = sub_dir(work)
            step(sub)
            shutil.rmtree(sub)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def stops_and_refusals():
    work = work_dir()
    all_schemas = schemas()
    new_db, new_structure, _ = new_database(work)
    for step in (lambda d: unusable(d, new_db), lambda d: schema_reader(d, new_db),
                 lambda d: refusals(d, all_schemas[0][1]),
                 lambda d: changed_before_the_hold(d, all_schemas[0][1], new_structure)):
        sub = sub_dir(work)
        step(sub)
        shutil.rmtree(sub)
    sub = sub_dir(work)
    database = os.path.join(sub, "parado.fdb")
    fill(database, create(database, all_schemas[0][1], False))
    killed_runs(sub, database, new_structure)
    shutil.rmtree(work)


# ---------------------------------------------------------------------------
# A database a Firebird server holds for a connection that was cut

START_FIREBIRD = os.path.join(ROOT, "scripts", "start-firebird")
FB_INSTALL = "/usr/lib/x86_64-linux-gnu/firebird/3.0"
FB_SECURITY = "/var/lib/firebird/3.0/system/security3.fdb"
PASSWORD = "Senha-Do-Teste-7"  # the private server's SYSDBA password, and the terminal's SENHA
SYSDBA = dict(ENV, ISC_PASSWORD=PASSWORD)


def answers(port):
    with contextlib.closing(socket.socket()) as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def free_port():
    """A port below the system's ephemeral range, which other tests' connections take at random."""
    for _ in range(200):
        port = random.randrange(20000, 32000)
        if not answers(port):
            return port
    fail("nenhuma porta livre")


@contextlib.contextmanager
def private_server(work, program_dir):
    """A Firebird server of the test's own (root, security database, pid and lock folders, port), started by
    scripts/start-firebird in local mode with the SYSDBA password PASSWORD, as the terminal of `program_dir` uses
    it: its port."""
    root = os.path.join(work, "fb")
    os.makedirs(os.path.join(root, "intl"))
    for item in ("plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "fbtrace.conf"):
        os.symlink(os.path.join(FB_INSTALL, item), os.path.join(root, item))
    shutil.copy(os.path.join(FB_INSTALL, "intl", "libfbintl.so"), os.path.join(root, "intl"))
    shutil.copy(FB_SECURITY, os.path.join(root, "security3.fdb"))
    with open(os.path.join(root, "databases.conf"), "w") as f:
        f.write("\n")
    with open(os.path.join(root, "firebird.conf"), "w") as f:
        f.write(f"RemoteBindAddress = localhost\nSecurityDatabase = {root}/security3.fdb\n")
    for folder in ("run", "lock"):
        os.makedirs(os.path.join(work, folder))
    subprocess.run(["chown", "-R", "firebird:firebird", root, os.path.join(work, "run"), os.path.join(work, "lock")],
                   check=True)
    port = free_port()
    env = dict(ENV, PDV_FB_CONF=os.path.join(root, "firebird.conf"),
               PDV_FB_SECURITY_DB=os.path.join(root, "security3.fdb"),
               PDV_FB_RUN=os.path.join(work, "run"), PDV_FB_LOCK=os.path.join(work, "lock"), PDV_FB_PORT=str(port),
               PDV_FB_SERVICE="", PDV_BIN=program_dir)
    env["PDV_FB_PASSWORD"] = PASSWORD
    started = subprocess.run(["bash", START_FIREBIRD, "start"], env=env, capture_output=True, text=True)
    try:
        if started.returncode != 0:
            fail(f"o servidor Firebird de teste não iniciou: {started.stdout} {started.stderr}")
        yield port
    finally:
        subprocess.run(["bash", START_FIREBIRD, "stop"], env=env, capture_output=True)


def connected_isql(target, server_side, before):
    """An isql session connected to `target` as SYSDBA and waiting for more input (its process), once the server
    (asked at `server_side`) shows an attachment not among `before`."""
    client = subprocess.Popen(["isql-fb", "-q", "-user", "SYSDBA", target], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True, env=SYSDBA)

    def attached():
        return set(attachment_ids(server_side)) - before

    for _ in range(600):
        if attached() or client.poll() is not None:
            break
        time.sleep(0.1)
    if client.poll() is not None or not attached():
        client.kill()
        fail(f"o cliente não conectou em {target}")
    return client


def attachment_ids(target):
    return values(target, "SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS "
                          "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0;", SYSDBA)


def cut_connection(target, server_side, port):
    """A terminal's connection through a relay that freezes (the link cut: the server sees nothing) and whose
    program is then killed: the relay and the program's process number."""
    relay_port = free_port()
    # One connection, relayed by this one process (a probe would take it): ready once it says it listens.
    relay = subprocess.Popen(["socat", "-d", "-d", f"TCP-LISTEN:{relay_port},bind=127.0.0.1,reuseaddr",
                              f"TCP:127.0.0.1:{port}"], stderr=subprocess.PIPE, text=True)
    line = relay.stderr.readline()
    while line and "listening on" not in line:
        line = relay.stderr.readline()
    before = set(attachment_ids(server_side))
    cut = connected_isql(f"127.0.0.1/{relay_port}:{target}", server_side, before)
    os.kill(relay.pid, signal.SIGSTOP)
    cut.kill()
    cut.wait()
    return relay, cut.pid


def traced(command, env, trace):
    """The command run with every program it starts traced (their arguments written to `trace`). With --seccomp-bpf,
    here and in the other traces, only the calls traced stop a process: the engine's thousands of other calls run at
    full speed."""
    return subprocess.run(["strace", "-f", "--seccomp-bpf", "-qq", "-s", "65536", "-e", "trace=execve", "-o", trace]
                          + command, capture_output=True, text=True, env=env)


def held_by_a_cut_connection():
    """Two terminals' connections cut (the link gone, the program killed): the server keeps the attachments.
    make run's upgrade of an older database exits 3 naming each attachment (address, process, since when) and
    giving a statement that ends each; ended as told, the next run upgrades it. The password the list is asked
    with is in no process's arguments. A database of the current version held by a live terminal needs
    nothing: make run says the structure is current and names nothing to end."""
    if os.geteuid() != 0 or not os.path.exists("/usr/sbin/fbguard") or not shutil.which("socat"):
        print("upgrade-db: sem root, servidor Firebird ou socat: conexões presas não testadas")
        sys.exit(77)
    work = work_dir()
    os.chmod(work, 0o755)
    program_dir = os.path.join(work, "bin")
    folder = os.path.join(work, "dados do bar")
    os.makedirs(program_dir)
    os.makedirs(folder)
    new_db, _, _ = new_database(work)
    database = older(new_db, os.path.join(folder, "VANTORA.FDB"))
    subprocess.run(["chown", "firebird:firebird", database], check=True)
    relays = []
    live = None
    trace = os.path.join(work, "argumentos.txt")
    make_run_env = {k: v for k, v in ENV.items() if k != "PDV_BIN"}
    try:
        with private_server(work, program_dir) as port:
            with open(os.path.join(program_dir, "rota.ini"), "w") as f:
                f.write(f"[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\nPORTA={port}\r\nBANCO={database}\r\n"
                        f"SENHA={PASSWORD}\r\n")
            through_server = f"127.0.0.1/{port}:{database}"
            pids = []
            for _ in range(2):
                relay, pid = cut_connection(database, through_server, port)
                relays.append(relay)
                pids.append(pid)
            ids = attachment_ids(through_server)
            if len(ids) != 2:
                fail(f"o servidor não mantém as duas conexões cortadas: {ids}")
            # make run's step: the terminal's folder and rota.ini name the server and the database.
            result = traced(["bash", os.path.join(ROOT, "scripts", "prepare-run"), program_dir], make_run_env, trace)
            if result.returncode != 0 or "não foi atualizada agora, pelo motivo dito acima" not in result.stderr:
                fail(f"banco preso por conexões cortadas: make run não seguiu, saída {result.returncode}: "
                     f"{result.stderr}")
            version = int(values(new_db, "SELECT VERSAO FROM versao_banco;")[0])
            for text in [f"upgrade-db: {shlex.quote(database)} não foi atualizado da versão {version - 1} para a "
                         f"{version}: o servidor Firebird o mantém aberto para 2 conexão(ões)",
                         "isql-fb), usuário SYSDBA", f"CONNECT 'LOCALHOST/{port}:{database}' USER 'SYSDBA'",
                         f"rode de novo: sudo scripts/upgrade-db {shlex.quote(database)}"] + \
                        [f"conexão {i}: endereço 127.0.0.1/" for i in ids] + [f"processo {p} (" for p in pids] + \
                        [f"\n  DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = {i};\n" for i in ids]:
                if text not in result.stderr:
                    fail(f"a mensagem não diz '{text}': {result.stderr}")
            if PASSWORD in result.stdout + result.stderr:
                fail(f"a senha do SYSDBA apareceu na mensagem: {result.stderr}")
            with open(trace) as f:
                if "isql-fb" not in f.read():
                    fail("o rastro dos processos de make run não viu o isql-fb")
                f.seek(0)
                shown = [line for line in f if PASSWORD in line]
            if shown:
                fail(f"a senha do SYSDBA apareceu nos argumentos de um processo: {shown}")
            told = result.stderr
            print(told)
            # Another run of the upgrade holds a second database (its lock on the whole file): the server has no
            # connection to it and cannot open it either, and the message says it is another program.
            other = older(new_db, os.path.join(folder, "OUTRO.FDB"))
            subprocess.run(["chown", "firebird:firebird", other], check=True)
            with open(other, "r+b") as held_file:
                fcntl.flock(held_file, fcntl.LOCK_EX | fcntl.LOCK_NB)
                result = upgrade(other, dict(ENV, PDV_BIN=program_dir))
            if result.returncode != 3 or "outro programa deste computador o mantém aberto" not in result.stderr:
                fail(f"banco preso por outra execução: saída {result.returncode}: {result.stderr}")
            # Ended as the message says (its statements, as typed into isql), the next run goes through.
            given = [line.strip() for line in told.splitlines() if line.strip().startswith("DELETE FROM MON$")]
            isql(through_server, "\n".join(given) + "\nCOMMIT;\n", env=SYSDBA)
            result = upgrade(database, dict(ENV, PDV_BIN=program_dir))
            if result.returncode != 0:
                fail(f"depois de encerradas as conexões cortadas como dito: saída {result.returncode}: "
                     f"{result.stderr}")
            # Now of the current version, held by a terminal that works: nothing to upgrade, nothing to end.
            live = connected_isql(through_server, through_server, set(attachment_ids(through_server)))
            result = subprocess.run(["bash", os.path.join(ROOT, "scripts", "prepare-run"), program_dir],
                                    capture_output=True, text=True, env=make_run_env)
            said = result.stdout + result.stderr
            if (result.returncode != 0 or f"a estrutura de {shlex.quote(database)} já é a atual (versão {version})"
                    not in said or "DELETE" in said or "não foi atualiza" in said):
                fail(f"banco atual com um terminal conectado: saída {result.returncode}: {said}")
            if len(attachment_ids(through_server)) != 1:
                fail("a conexão do terminal que trabalha foi encerrada")
    finally:
        if live:
            live.kill()
            live.wait()
        for relay in relays:
            relay.kill()
            relay.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("upgrade-db: banco preso por conexões cortadas: saída 3 com cada conexão, seu processo e endereço, e "
          "um DELETE para cada; encerradas assim, a atualização passa; a senha fora dos argumentos; um banco "
          "atual com um terminal conectado não pede nada")


def version_raised():
    """The schema's text is the one recorded for its version: a change of it raises the version."""
    with open(os.path.join(ROOT, "resources", "schema.sql"), "rb") as f:
        text = f.read()
    version = re.search(rb"INSERT INTO versao_banco \(VERSAO\) VALUES \((\d+)\)", text).group(1).decode()
    wanted = f"{version} {hashlib.sha256(text).hexdigest()}"
    with open(VERSIONS_FILE, encoding="utf-8") as f:
        recorded = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if wanted not in recorded:
        fail(f"resources/schema.sql mudou sem que sua versão subisse: aumente o número de INSERT INTO "
             f"versao_banco e acrescente a linha '{version} <sha256 do arquivo>' a {VERSIONS_FILE} "
             f"(hoje: {wanted}; registradas: {recorded}); e ponha o esquema anterior em {FIXTURES}")
    if any(line.split()[0] == version for line in recorded if line != wanted):
        fail(f"a versão {version} já foi registrada para outro texto do esquema: aumente-a")
    print(f"upgrade-db: o esquema é o registrado para a versão {version}")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "versoes" and len(sys.argv) == 4:
        versions(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "paradas":
        stops_and_refusals()
    elif mode == "versao":
        version_raised()
    elif mode == "disco":
        disks()
    elif mode == "conexoes":
        held_by_a_cut_connection()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
