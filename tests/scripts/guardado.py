#!/usr/bin/env python3
"""A database the entries of the suite start from, made once per build tree and copied by the others.

    guardado.py PASTA DESTINO [ARGUMENTOS DO create-db...]

DESTINO gets the database `scripts/create-db DESTINO ARGUMENTOS` makes. The first entry that needs it makes it,
under a lock of PASTA (a folder CTest names in the build tree), and keeps an untouched copy there, with a key:
the digest of every file the database comes from, of the day (the demo rows are dated by it) and of the
passwords create-db takes from the environment. The other entries copy it; a change of any of those makes it
again. Imported, `banco_do_create_db` does the same and also keeps what the caller read of the new database.
"""
import contextlib
import fcntl
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CREATE_DB = os.path.join(ROOT, "scripts", "create-db")
# What a database of create-db comes from: its scripts, its SQL and the Firebird that writes it.
FONTES = [CREATE_DB, os.path.join(ROOT, "scripts", "create-db-engine.py"), os.path.join(ROOT, "scripts", "rota-ini.sh"),
          os.path.join(ROOT, "resources", "schema.sql"), os.path.join(ROOT, "resources", "municipios.sql"),
          shutil.which("isql-fb") or "/usr/bin/isql-fb",
          "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so"]
ENVIRONMENT = ("PDV_ADMIN_PASSWORD", "PDV_MASTER_PASSWORD")


def chave(fontes, argumentos, env):
    """The digest of the files (by content), the arguments, the day and the passwords given."""
    h = hashlib.sha256()
    for path in fontes:
        h.update(path.encode() + b"\0")
        with contextlib.suppress(OSError):
            with open(path, "rb") as f:
                h.update(hashlib.file_digest(f, "sha256").digest())
    for item in [*argumentos, time.strftime("%Y-%m-%d"), *(env.get(n, "") for n in ENVIRONMENT)]:
        h.update(item.encode() + b"\0")
    return h.hexdigest()


def copia(guardado, destino):
    """A copy with the kept file's owner and mode, in a folder made as create-db makes it."""
    os.makedirs(os.path.dirname(os.path.abspath(destino)), exist_ok=True)
    shutil.copyfile(guardado, destino)
    info = os.stat(guardado)
    os.chown(destino, info.st_uid, info.st_gid)
    os.chmod(destino, info.st_mode & 0o7777)


def banco_do_create_db(pasta, destino, argumentos=(), fontes=(), le=None, env=None):
    """create-db's database at `destino`, copied from `pasta` where one made from the same files is kept (else
    made and kept), and what le(destino) read of it when it was made (None without `le`)."""
    env = dict(os.environ if env is None else env)
    demo = "--demo" in argumentos
    todas = FONTES + list(fontes)
    if demo:
        todas += [os.path.join(ROOT, "resources", "demo.sql"),
                  os.path.join(env.get("PDV_BIN", os.path.join(ROOT, "build", "bin")), "pdvsenha")]
    nome = os.path.join(pasta, "demo.fdb" if demo else "novo.fdb")
    fatos_path, k = nome + ".json", chave(todas, argumentos, env)
    os.makedirs(pasta, exist_ok=True)
    with open(nome + ".trava", "w") as trava:
        fcntl.flock(trava, fcntl.LOCK_EX)
        fatos = None
        with contextlib.suppress(OSError, ValueError):
            with open(fatos_path, encoding="utf-8") as f:
                fatos = json.load(f)
        if fatos and fatos.get("feito_de") == k and os.path.isfile(nome):
            copia(nome, destino)
            return fatos.get("lido")
        with contextlib.suppress(FileNotFoundError):
            os.unlink(fatos_path)
        subprocess.run(["bash", CREATE_DB, destino, *argumentos], check=True, stdout=subprocess.DEVNULL, env=env)
        # Kept before any engine opens it.
        copia(destino, nome + ".novo")
        os.replace(nome + ".novo", nome)
        lido = le(destino) if le else None
        with open(fatos_path + ".novo", "w", encoding="utf-8") as f:
            json.dump({"feito_de": k, "lido": lido}, f)
        os.replace(fatos_path + ".novo", fatos_path)
        return lido


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    try:
        banco_do_create_db(sys.argv[1], sys.argv[2], sys.argv[3:])
    except subprocess.CalledProcessError as e:
        sys.exit(f"guardado.py: create-db saiu com {e.returncode}")
