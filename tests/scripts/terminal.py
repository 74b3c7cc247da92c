#!/usr/bin/env python3
"""Runs a command on a terminal of its own (a pseudo-terminal that is its
controlling terminal, so /dev/tty is it) and types the answers of
TERMINAL_RESPOSTAS (separated by newlines) one at a time, each when a prompt
ending in ": " waits; prints what the terminal showed and exits with the
command's status.

    terminal.py COMMAND [ARG...]

The answers come through the environment, never the command line.
"""
import fcntl
import os
import select
import subprocess
import sys
import termios


def main():
    answers = os.environ.pop("TERMINAL_RESPOSTAS", "").split("\n")
    master, slave = os.openpty()

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    child = subprocess.Popen(sys.argv[1:], stdin=slave, stdout=slave, stderr=slave, preexec_fn=own_terminal)
    os.close(slave)
    shown, pending = b"", b""
    while True:
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            if child.poll() is not None:
                break
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        shown += data
        pending += data
        if pending.rstrip(b" ").endswith(b":") and pending.endswith(b": ") and answers:
            os.write(master, answers.pop(0).encode() + b"\n")
            pending = b""
    sys.stdout.write(shown.decode(errors="replace"))
    sys.exit(child.wait())


if __name__ == "__main__":
    main()
