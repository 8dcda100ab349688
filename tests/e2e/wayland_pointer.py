#!/usr/bin/python3
"""A pointer of our own on a wlroots compositor (its virtual-pointer
protocol), for end-to-end tests on a compositor that has no input device.

    wayland_pointer.py WIDTH HEIGHT

Connects to $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, prints "ready", then reads
lines from standard input: "move X Y" (output coordinates), "press",
"release" (the left button); answers each with "ok" once the compositor has
taken it. Ends at the end of its input."""
import os
import socket
import struct
import sys

# Requests of the protocols used, by number.
DISPLAY_SYNC, DISPLAY_GET_REGISTRY = 0, 1
REGISTRY_BIND = 0
MANAGER_CREATE_POINTER = 0
POINTER_MOTION_ABSOLUTE, POINTER_BUTTON, POINTER_FRAME = 1, 2, 4
BUTTON_LEFT = 0x110
MANAGER = b"zwlr_virtual_pointer_manager_v1"
# Object ids this client gives out, in the order it first uses them (the
# compositor insists); the callback's id is free again after each round trip.
DISPLAY, REGISTRY, CALLBACK, MANAGER_ID, POINTER = 1, 2, 3, 4, 5

sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
sock.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0")))
pending = b""


def send(obj, opcode, payload=b""):
    sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)


def string(text):
    data = text + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def events():
    global pending
    while True:
        while len(pending) >= 8:
            obj, word = struct.unpack_from("<II", pending)
            size = word >> 16
            if len(pending) < size:
                break
            yield obj, word & 0xFFFF, pending[8:size]
            pending = pending[size:]
        data = sock.recv(65536)
        if not data:
            sys.exit("the compositor closed the connection")
        pending += data


def roundtrip(on_event=lambda obj, opcode, body: None):
    """Waits until the compositor has handled everything sent so far."""
    send(DISPLAY, DISPLAY_SYNC, struct.pack("<I", CALLBACK))
    for obj, opcode, body in events():
        if obj == DISPLAY and opcode == 0:
            sys.exit("protocol error: %r" % body)
        if obj == CALLBACK:
            return
        on_event(obj, opcode, body)


globals_found = {}


def note_global(obj, opcode, body):
    if obj == REGISTRY and opcode == 0:
        name, length = struct.unpack_from("<II", body)
        globals_found[body[8:8 + length - 1]] = name


send(DISPLAY, DISPLAY_GET_REGISTRY, struct.pack("<I", REGISTRY))
roundtrip(note_global)
if MANAGER not in globals_found:
    sys.exit("the compositor offers no virtual pointer")
send(REGISTRY, REGISTRY_BIND, struct.pack("<I", globals_found[MANAGER]) + string(MANAGER) + struct.pack("<II", 1, MANAGER_ID))
send(MANAGER_ID, MANAGER_CREATE_POINTER, struct.pack("<II", 0, POINTER))  # the default seat
roundtrip()
width, height = (int(v) for v in sys.argv[1:3])
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "move":
        send(POINTER, POINTER_MOTION_ABSOLUTE, struct.pack("<IIIII", 0, int(words[1]), int(words[2]), width, height))
    elif words[0] in ("press", "release"):
        send(POINTER, POINTER_BUTTON, struct.pack("<III", 0, BUTTON_LEFT, words[0] == "press"))
    else:
        sys.exit("unknown command: " + line.strip())
    send(POINTER, POINTER_FRAME)
    roundtrip()
    print("ok", flush=True)
