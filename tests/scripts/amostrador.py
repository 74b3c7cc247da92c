#!/usr/bin/env python3
"""What another local user sees while the suite runs, searched for passwords.

    amostrador.py vigia     (root) starts the sampler as the user nobody and reads what it sends; the passwords
                            to look for come on its standard input, one a line; SIGTERM ends it, and it prints
                            what nobody saw (never a password) and exits 1 when a password was among it; the
                            rounds the sampler made are counted in the file AMOSTRA_VOLTAS names, the programs and
                            files it saw listed in AMOSTRA_VISTO
    amostrador.py amostra   (nobody) sends, until it is ended, every process's arguments (/proc/*/cmdline) and
                            every file under /tmp and /dev/shm it can read, each again whenever it changes

The sampler holds no password: what it reads goes through a pipe to the root side, which searches it.
"""
import os
import signal
import stat
import struct
import subprocess
import sys
import time

FOLDERS = ("/tmp", "/dev/shm")
CHUNK = 8 * 1024 * 1024
OVERLAP = 256  # longer than any password looked for: one across two chunks is seen whole in one
PAUSE = 0.05


def send(out, kind, name, data):
    name = name.encode("utf-8", "surrogateescape")
    out.write(struct.pack("!cIQ", kind, len(name), len(data)) + name + data)


def read_file(path):
    """The contents of a regular file this user may read (links and pipes never opened); None otherwise."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    except OSError:
        return None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None
        parts = []
        while True:
            part = os.read(fd, CHUNK)
            if not part:
                return b"".join(parts)
            parts.append(part)
    except OSError:
        return None
    finally:
        os.close(fd)


def sample():
    out = sys.stdout.buffer
    seen_args, seen_files = set(), {}
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    args = f.read()
            except OSError:
                continue
            if args and args not in seen_args:
                seen_args.add(args)
                send(out, b"A", pid, args)
        for top in FOLDERS:
            for folder, _, files in os.walk(top):
                for name in files:
                    path = os.path.join(folder, name)
                    try:
                        info = os.lstat(path)
                    except OSError:
                        continue
                    key = (info.st_mtime_ns, info.st_size, info.st_ino)
                    if not stat.S_ISREG(info.st_mode) or seen_files.get(path) == key:
                        continue
                    data = read_file(path)
                    if data is None:
                        continue
                    seen_files[path] = key
                    for start in range(0, max(len(data), 1), CHUNK):
                        send(out, b"F", path, data[start:start + CHUNK + OVERLAP])
        send(out, b"R", "", b"")
        out.flush()
        time.sleep(PAUSE)


def watch():
    needles = [line.strip().encode() for line in sys.stdin if line.strip()]
    sampler = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3",
                                os.path.abspath(__file__), "amostra"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                               cwd="/")
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: (stop.append(1), sampler.terminate()))
    source = sampler.stdout
    args, files, sightings, names, rounds = 0, set(), [], set(), 0

    def exact(n):
        data = b""
        while len(data) < n:
            part = source.read(n - len(data))
            if not part:
                return None
            data += part
        return data

    while True:
        head = exact(struct.calcsize("!cIQ"))
        if head is None:
            break
        kind, name_size, size = struct.unpack("!cIQ", head)
        name = exact(name_size)
        data = exact(size)
        if name is None or data is None:
            break
        name = name.decode("utf-8", "surrogateescape")
        if kind == b"R":
            rounds += 1
            with open(os.environ["AMOSTRA_VOLTAS"] + ".novo", "w") as f:
                f.write(f"{rounds}\n")
            os.replace(os.environ["AMOSTRA_VOLTAS"] + ".novo", os.environ["AMOSTRA_VOLTAS"])
            continue
        if kind == b"A":
            args += 1
            names.add(names_of(data))
            where = "nos argumentos do processo " + name + " (" + names_of(data) + ")"
        else:
            files.add(name)
            where = "no arquivo " + name
        for i, needle in enumerate(needles):
            if needle in data:
                sightings.append(f"senha {i + 1} vista {where}")
    sampler.wait()
    print(f"o usuário nobody leu os argumentos de {args} processos e {len(files)} arquivos")
    with open(os.environ["AMOSTRA_VISTO"], "w") as f:
        f.write("\n".join(sorted(names)) + "\n" + "\n".join(sorted(files)) + "\n")
    for s in sightings:
        print("FALHA: " + s, file=sys.stderr)
    sys.exit(1 if sightings else 0)


def names_of(args):
    """The program of an argument list, without its arguments (a password may be among them)."""
    return os.path.basename(args.split(b"\0")[0]).decode("utf-8", "replace")


if __name__ == "__main__":
    if sys.argv[1:] == ["amostra"]:
        sample()
    elif sys.argv[1:] == ["vigia"]:
        watch()
    else:
        sys.exit(__doc__)
