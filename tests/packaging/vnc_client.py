#!/usr/bin/env python3
"""A small VNC (RFB 3.8) client for checking the headless start.

  vnc_client.py types PORT               the security types offered, e.g. "2"
  vnc_client.py window PORT PASSWORD [PPM] [SECONDS]
      waits until the screen shows something other than the black root
      window, prints its bounding box as WxH+X+Y and saves the screen as a
      PPM picture when asked; exit 3 when nothing shows within SECONDS (20)
  vnc_client.py click PORT PASSWORD X Y   a click of the left button at X, Y
  vnc_client.py keys PORT PASSWORD KEYSYM...
      presses and releases the keys together, e.g. ffe3 65 for Ctrl+E

Exit 2 when the server refuses the password. VNC authentication encrypts the
server's challenge with DES, keyed by the password with each byte's bits
reversed; openssl's legacy provider does the DES.
"""
import socket
import struct
import subprocess
import sys
import time


def recv_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("the server closed the connection")
        data += chunk
    return data


def offered_types(sock):
    version = recv_exact(sock, 12)
    if not version.startswith(b"RFB "):
        raise ConnectionError("no RFB server: %r" % version)
    sock.sendall(b"RFB 003.008\n")
    count = recv_exact(sock, 1)[0]
    if count == 0:
        length = struct.unpack(">I", recv_exact(sock, 4))[0]
        raise ConnectionError(recv_exact(sock, length).decode(errors="replace"))
    return list(recv_exact(sock, count))


def des_response(password, challenge):
    key = bytes(int("{:08b}".format(b)[::-1], 2) for b in password.encode()[:8].ljust(8, b"\0"))
    return subprocess.run(
        ["openssl", "enc", "-des-ecb", "-nopad", "-K", key.hex(),
         "-provider", "legacy", "-provider", "default"],
        input=challenge, capture_output=True, check=True).stdout


def connect(port, password):
    """Connects, authenticates and returns (socket, width, height)."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    if 2 not in offered_types(sock):
        raise ConnectionError("VNC authentication is not offered")
    sock.sendall(b"\x02")
    sock.sendall(des_response(password, recv_exact(sock, 16)))
    if struct.unpack(">I", recv_exact(sock, 4))[0] != 0:
        print("the server refused the password", file=sys.stderr)
        sys.exit(2)
    sock.sendall(b"\x01")  # shared session
    width, height = struct.unpack(">HH", recv_exact(sock, 4))
    recv_exact(sock, 16)  # the server's pixel format, replaced below
    name_length = struct.unpack(">I", recv_exact(sock, 4))[0]
    recv_exact(sock, name_length)
    # 32 bits a pixel, little-endian, red in bits 16-23, green 8-15, blue 0-7.
    sock.sendall(b"\x00\x00\x00\x00" + struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0))
    sock.sendall(struct.pack(">BxHi", 2, 1, 0))  # raw encoding only
    return sock, width, height


def read_screen(sock, width, height):
    sock.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, width, height))
    pixels = bytearray(width * height * 4)
    while True:
        kind = recv_exact(sock, 1)[0]
        if kind == 2:  # bell
            continue
        if kind == 3:  # cut text
            recv_exact(sock, 3)
            recv_exact(sock, struct.unpack(">I", recv_exact(sock, 4))[0])
            continue
        if kind != 0:
            raise ConnectionError("unexpected server message %d" % kind)
        recv_exact(sock, 1)
        for _ in range(struct.unpack(">H", recv_exact(sock, 2))[0]):
            x, y, w, h, encoding = struct.unpack(">HHHHi", recv_exact(sock, 12))
            if encoding != 0:
                raise ConnectionError("unexpected encoding %d" % encoding)
            data = recv_exact(sock, w * h * 4)
            for row in range(h):
                start = ((y + row) * width + x) * 4
                pixels[start:start + w * 4] = data[row * w * 4:(row + 1) * w * 4]
        return pixels


def bounding_box(pixels, width, height):
    left, top, right, bottom = width, height, -1, -1
    for y in range(height):
        row = pixels[y * width * 4:(y + 1) * width * 4]
        if not any(row[i] or row[i + 1] or row[i + 2] for i in range(0, len(row), 4)):
            continue
        xs = [i // 4 for i in range(0, len(row), 4) if row[i] or row[i + 1] or row[i + 2]]
        left, right = min(left, xs[0]), max(right, xs[-1])
        top, bottom = min(top, y), y
    return None if right < 0 else (right - left + 1, bottom - top + 1, left, top)


def save_ppm(path, pixels, width, height):
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (width, height))
        out.write(bytes(b for i in range(0, len(pixels), 4)
                        for b in (pixels[i + 2], pixels[i + 1], pixels[i])))


def main(argv):
    command, port = argv[1], int(argv[2])
    if command == "types":
        with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
            print(" ".join(str(t) for t in offered_types(sock)))
        return 0
    sock, width, height = connect(port, argv[3])
    if command == "window":
        picture = argv[4] if len(argv) > 4 else None
        deadline = time.monotonic() + (float(argv[5]) if len(argv) > 5 else 20)
        while True:
            pixels = read_screen(sock, width, height)
            box = bounding_box(pixels, width, height)
            if box or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if picture:
            save_ppm(picture, pixels, width, height)
        if not box:
            print("the screen stayed black", file=sys.stderr)
            return 3
        print("%dx%d+%d+%d" % box)
        return 0
    if command == "click":
        x, y = int(argv[4]), int(argv[5])
        for mask in (0, 1, 0):
            sock.sendall(struct.pack(">BBHH", 5, mask, x, y))
        read_screen(sock, 1, 1)
        return 0
    if command == "keys":
        keys = [int(k, 16) for k in argv[3 + 1:]]
        for down in (1, 0):
            for key in (keys if down else reversed(keys)):
                sock.sendall(struct.pack(">BBxxI", 4, down, key))
        # A round trip, so that the keys have arrived before the socket closes.
        read_screen(sock, 1, 1)
        return 0
    raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
