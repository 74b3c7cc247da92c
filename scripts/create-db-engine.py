#!/usr/bin/env python3
"""The database work of scripts/create-db, with the embedded engine started
twice in all (here and in isql-fb) instead of once per step.

    create-db-engine.py ARQUIVO.FDB < script

ARQUIVO.FDB is made new (it must not exist) as SYSDBA, page size 8192, SQL
dialect 3, default character set WIN1252 (what isql-fb's CREATE DATABASE with
those clauses makes) and forced writes off; the script on standard input
(which CONNECTs to it) goes to isql-fb -q -bail; forced writes are then turned
back on, by this process's engine, loaded once. Each step's failure ends it
with Firebird's message and a non-zero exit; the file is left for the caller
to remove.
"""
import ctypes
import os
import signal
import subprocess
import sys

DPB_VERSION1 = 1
DPB_PAGE_SIZE = 4
DPB_FORCE_WRITE = 24
DPB_USER_NAME = 28
DPB_SQL_DIALECT = 63
DPB_SET_DB_CHARSET = 68

fb = ctypes.CDLL("libfbclient.so.2")
Status = ctypes.c_ssize_t * 20
Handle = ctypes.c_uint
fb.isc_create_database.argtypes = [Status, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(Handle), ctypes.c_short,
                                   ctypes.c_char_p, ctypes.c_ushort]
fb.isc_attach_database.argtypes = [Status, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(Handle), ctypes.c_short,
                                   ctypes.c_char_p]
fb.isc_detach_database.argtypes = [Status, ctypes.POINTER(Handle)]


def item(code, value):
    """A DPB item: its code, the length of its value, the value."""
    return bytes([code, len(value)]) + value


def number(code, value):
    return item(code, value.to_bytes(4, "little"))


def failure(what, status):
    """Firebird's message for a failed call, one line per part, and the end of this process."""
    text = ctypes.create_string_buffer(1024)
    vector = ctypes.pointer(ctypes.cast(status, ctypes.POINTER(ctypes.c_ssize_t)))
    lines = []
    while fb.fb_interpret(text, len(text), vector) > 0:
        lines.append(text.value.decode("utf-8", "replace"))
    sys.stderr.write(f"create-db: {what}: " + "\n".join(lines or ["erro do Firebird"]) + "\n")
    fb.fb_shutdown(0, 0)
    sys.exit(1)


def call(what, function, *arguments):
    status = Status()
    if function(status, *arguments):
        failure(what, status)


def main():
    # Stopped by Ctrl-C as isql-fb is, without a traceback.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    path = os.fsencode(sys.argv[1])
    user = item(DPB_USER_NAME, b"SYSDBA")
    handle = Handle(0)
    dpb = bytes([DPB_VERSION1]) + user + number(DPB_PAGE_SIZE, 8192) + number(DPB_SQL_DIALECT, 3) + \
        item(DPB_SET_DB_CHARSET, b"WIN1252") + number(DPB_FORCE_WRITE, 0)
    call("criação do banco", fb.isc_create_database, len(path), path, ctypes.byref(handle), len(dpb), dpb, 0)
    call("criação do banco", fb.isc_detach_database, ctypes.byref(handle))

    # isql-fb holds what this process was given too (create-db's lock on the folder). It reads the script as
    # its input file, in blocks: from standard input it reads a byte a call (about a second for the towns).
    filled = subprocess.run(["isql-fb", "-q", "-bail", "-i", "/dev/stdin"], stdout=subprocess.DEVNULL, close_fds=False,
                            env=dict(os.environ, ISC_USER="SYSDBA"))
    if filled.returncode != 0:
        fb.fb_shutdown(0, 0)
        sys.exit(filled.returncode)

    # Attaching with the item set writes it into the database's header, as
    # gfix -write sync does.
    dpb = bytes([DPB_VERSION1]) + user + number(DPB_FORCE_WRITE, 1)
    call("ativação de forced writes", fb.isc_attach_database, len(path), path, ctypes.byref(handle), len(dpb), dpb)
    call("ativação de forced writes", fb.isc_detach_database, ctypes.byref(handle))
    fb.fb_shutdown(0, 0)


main()
