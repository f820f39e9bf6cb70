#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the Windows window's tests under wine on a virtual display of their own.

    window_session.py [OPTIONS] run -- PROGRAM.exe [ARG...]
        runs a test program of this build on the display
    window_session.py [OPTIONS] drive
        drives the real homofon.exe as a person would, and the window whose
        first "Koduj" fails, and checks what they show

Options name the tools: --wine, --wineserver, --prefix (a wine prefix of the
window tests' own: a session's display belongs to its wine server), --bin
(homofon.exe with the key libraries beside it), --failing, --probe.
Every wait is bounded; the display, the programs and the wine server that this
script started are ended at the end, also when a check fails.
"""
import argparse
import fcntl
import os
import subprocess
import sys
import tempfile
import time

WAIT = 60  # seconds, for anything the window should do at once


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=WAIT):
    """Calls probe() until it returns something true; that is the result."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(0.2)


class Session:
    def __init__(self, options):
        self.options = options
        self.env = dict(os.environ, WINEPREFIX=options.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
        self.xvfb = None
        self.programs = []

    # The display: Xvfb picks a free number itself and says which.
    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "1100x700x24", "-dpi", "96"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        check(number.isdigit(), "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.env.pop("XAUTHORITY", None)
        self.make_prefix()
        return self

    def __exit__(self, *exception):
        for program in self.programs:
            if program.poll() is None:
                program.kill()
        self.programs.clear()
        # The server ends by itself a few seconds after its last program; the
        # next session may bring another display, so wait for it.
        try:
            subprocess.run([self.options.wineserver, "-w"], env=self.env, timeout=WAIT)
        except subprocess.TimeoutExpired:
            subprocess.run([self.options.wineserver, "-k"], env=self.env, timeout=WAIT)
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        return False

    def make_prefix(self):
        prefix = self.options.prefix
        os.makedirs(prefix, exist_ok=True)
        with open(prefix + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(prefix, ".ready")):
                subprocess.run([self.options.wine, "wineboot", "--init"], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=300)
                subprocess.run([self.options.wineserver, "-w"], env=self.env, timeout=WAIT)
                open(os.path.join(prefix, ".ready"), "w").close()

    def start(self, program, *arguments):
        process = subprocess.Popen([self.options.wine, program, *arguments], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.programs.append(process)
        return process

    def run(self, command, timeout):
        return subprocess.run(command, env=self.env, timeout=timeout).returncode

    def tool(self, *command, stdin=None):
        result = subprocess.run(list(command), env=self.env, input=stdin, capture_output=True,
                                timeout=WAIT)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def probe(self, *arguments):
        return self.tool(self.options.wine, self.options.probe, *arguments)


# The controls by their place in the layout's order.
MEMO1, MEMO2, MEMO3, KODUJ, DEKODUJ = 3, 4, 5, 6, 7


def read_designed(session):
    """The layout both windows read, as the probe prints it: the window's place
    and outer size, then each control's class, left, top, width, height and
    caption, at 96 dpi."""
    status, out = session.probe("designed")
    if status != 0:
        raise Failure(f"window_probe designed: {out}")
    designed = {"controls": []}
    for line in out.splitlines():
        words = line.split(" ", 6)
        if words[0] == "window":
            designed["window"] = [int(w) for w in words[1:5]]
        elif words[0] == "control":
            designed["controls"].append((words[1], *map(int, words[2:6]),
                                         words[6] if len(words) > 6 else ""))
    return designed


class Window:
    """One run of a window program, seen through X and through the probe."""

    def __init__(self, session, program):
        self.session = session
        self.process = session.start(program)
        self.id = wait_for("the window", lambda: self.find())
        self.designed = read_designed(session)
        self.layout = wait_for("the window's controls", self.read_layout)

    def find(self):
        _, out = self.session.tool("xdotool", "search", "--name", "^Form1$")
        return out.split()[0] if out.split() else None

    def read_layout(self):
        status, out = self.session.probe("layout")
        if status != 0:
            return None
        controls = []
        facts = {}
        for line in out.splitlines():
            words = line.split(" ", 7)
            if words[0] == "control":
                caption = words[7] if len(words) > 7 else ""
                focus = caption.endswith("[focus]")
                caption = caption.removesuffix("[focus]").rstrip()
                controls.append({"class": words[1], "place": tuple(map(int, words[2:6])),
                                 "style": int(words[6], 16), "caption": caption, "focus": focus})
            else:
                facts[words[0]] = [int(w) for w in words[1:]]
        facts["controls"] = controls
        return facts if len(controls) == len(self.designed["controls"]) else None

    def scaled(self, value):
        return value * self.layout["dpi"][0] // 96

    def key(self, *keys):
        self.session.tool("xdotool", "key", "--window", self.id, "--clearmodifiers", *keys)

    def type(self, text):
        self.session.tool("xdotool", "windowfocus", "--sync", self.id)
        self.session.tool("xdotool", "type", "--delay", "30", text)

    def paste(self, text):
        # xclip keeps serving the selection until someone else takes it.
        subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.session.env,
                         stdin=subprocess.PIPE).communicate(text.encode())
        self.session.tool("xdotool", "windowfocus", "--sync", self.id)
        self.key("ctrl+v")

    def click(self, control):
        # With no window manager, the X window is the client area.
        left, top, width, height = self.layout["controls"][control]["place"]
        self.session.tool("xdotool", "mousemove", "--window", self.id, str(left + width // 2),
                          str(top + height // 2), "click", "1")
        time.sleep(0.5)

    def read(self, memo):
        """The area's whole text, copied out as a person would."""
        marker = f"nothing copied yet {time.monotonic()}"
        self.paste_to_clipboard_only(marker)
        self.click(memo)
        self.key("ctrl+Home")
        self.key("ctrl+shift+End")
        self.key("ctrl+c")

        def copied():
            _, out = self.session.tool("xclip", "-selection", "clipboard", "-o")
            return out if out != marker else None
        return wait_for("the copied text", copied, timeout=20)

    def paste_to_clipboard_only(self, text):
        subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.session.env,
                         stdin=subprocess.PIPE).communicate(text.encode())

    def boxes(self):
        _, out = self.session.probe("boxes")
        return [line.split("\t") for line in out.splitlines() if line.startswith("box\t")]

    def close(self):
        self.key("alt+F4")
        try:
            return self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the window did not close")


def check_layout(window):
    facts = window.layout
    outer = facts["window"]
    check(outer == [window.scaled(v) for v in window.designed["window"]],
          f"window place and outer size {outer}")
    for (kind, *place, caption), seen in zip(window.designed["controls"], facts["controls"]):
        want = [window.scaled(v) for v in place]
        got = list(seen["place"])
        check(seen["class"].lower() == kind.lower(), f"{caption or kind}: class {seen['class']}")
        check(seen["caption"] == caption, f"{kind}: caption {seen['caption']!r}")
        if kind == "Static":
            check(got[:2] == want[:2] and got[2] >= want[2] and got[3] >= want[3],
                  f"{caption}: place {got}, designed {want}")
        else:
            check(got == want, f"{caption or kind}: place {got}, designed {want}")
    focused = [i for i, c in enumerate(facts["controls"]) if c["focus"]]
    check(focused == [MEMO1], f"the focus at start is on control {focused}, not Memo1")


def drive_program(session, options):
    # The resources: our icon, 32 x 32 in 16 colours, and the version.
    status, out = session.probe("version", options.program)
    check(status == 0 and "ProductName Homofon" in out and "OriginalFilename homofon.exe" in out,
          f"version resource: {out!r}")
    icon = os.path.join(tempfile.mkdtemp(), "mainicon.ico")
    status, out = session.probe("icon", options.program, icon)
    check(status == 0 and out.strip() == "image 32 x 32, 16 colours, 4 bits",
          f"MAINICON: {out!r}")
    if options.picture:
        result = subprocess.run(["compare", "-metric", "AE", icon + "[0]", options.picture,
                                 "null:"], capture_output=True, timeout=WAIT)
        check(result.stderr.strip() == b"0", f"MAINICON differs from {options.picture} in "
              f"{result.stderr.decode().strip()} pixels")

    window = Window(session, options.program)
    check_layout(window)
    window.type("Ala ma kota")
    window.key("Return")
    # Beyond ASCII, as a person would: through the clipboard.
    window.paste("\u017b\u00f3\u0142w \u2014 42!")
    window.click(KODUJ)
    window.click(DEKODUJ)
    typed = window.read(MEMO1)
    codes = window.read(MEMO2).split("\n")
    decoded = window.read(MEMO3)
    check(typed == "Ala ma kota\n\u017b\u00f3\u0142w \u2014 42!", f"Memo1 holds {typed!r}")
    # The default key: three digits for each character of its alphabet, which
    # holds the space and the Polish letters but not the dash.
    check(len(codes) == 3 and codes[2] == "" and all(c.isdigit() for c in codes[0] + codes[1])
          and (len(codes[0]), len(codes[1])) == (3 * 11, 3 * 9), f"Memo2 holds {codes!r}")
    check(decoded == "Ala ma kota\n\u017b\u00f3\u0142w  42!\n", f"Memo3 holds {decoded!r}")
    status = window.close()
    check(status == 0, f"exit status {status}")


def drive_failure(session, options):
    window = Window(session, options.failing)
    window.type("ab")
    window.key("Return")
    window.type("cd")
    window.key("Return")
    window.type("ef")
    window.click(KODUJ)
    boxes = wait_for("the error box", window.boxes)
    time.sleep(1)
    boxes = window.boxes()
    title = os.path.splitext(os.path.basename(options.failing))[0]
    check(boxes == [["box", title, "injected failure.", "1 button(s)", "icon"]],
          f"boxes shown: {boxes}")
    window.key("Return")
    wait_for("the box to close", lambda: not window.boxes())
    # The window goes on, with what the failed command had written.
    check(window.read(MEMO2).count("\n") == 2, "Memo2 does not keep the two lines written")
    window.click(DEKODUJ)
    check(window.read(MEMO3) == "ab\ncd\n", "Dekoduj after the failure")
    window.click(KODUJ)
    time.sleep(1)
    check(not window.boxes(), "a second box")
    check(window.read(MEMO2).count("\n") == 3, "Koduj after the failure")
    status = window.close()
    check(status == 0, f"exit status {status}")


def main():
    parser = argparse.ArgumentParser()
    for name in ("wine", "wineserver", "prefix"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--program")
    parser.add_argument("--failing")
    parser.add_argument("--probe")
    parser.add_argument("--picture", help="the picture MAINICON is made from, as a PNG")
    parser.add_argument("what", choices=["run", "drive"])
    parser.add_argument("command", nargs="*")
    options = parser.parse_args()
    try:
        with Session(options) as session:
            if options.what == "run":
                return session.run([options.wine, *options.command], timeout=1800)
            drive_program(session, options)
            print("homofon.exe: layout, typing, Koduj, Dekoduj, reading back, closing: passed")
            drive_failure(session, options)
            print("injected failure: one box, the window goes on: passed")
            return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
