# SPDX-License-Identifier: GPL-3.0-or-later
"""Ciphers of every form that the attack reads, made from plain text by a
fixed generator, so that the same call makes the same cipher on every machine
and in every version of Python: Homofon text under the default key, and
ciphers of free homophones written as characters or as numbers. Each maker
gives the cipher text and the plaintext as the attack's reading should give
it."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROSE = os.path.join(ROOT, "tests", "fixtures", "prose")


class Draws:
    """A fixed 64-bit generator (PCG's multiplier), so the ciphers are the
    same on every machine and in every version of Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return (self.state >> 33) % n


def prose(name):
    """A text of tests/fixtures/prose: "pl", "en", "en-misspelled"."""
    with open(os.path.join(PROSE, name + ".txt"), encoding="utf-8") as f:
        return f.read()


def default_key():
    """The default key's alphabet rows: symbol -> its three codes."""
    rows = {}
    escapes = {"\\t": "\t", "\\n": "\n", "\\r": "\r", "\\\\": "\\", "\\0": "\0"}
    with open(os.path.join(ROOT, "keys", "default.key"), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            symbol = escapes.get(fields[0], fields[0])
            rows[symbol] = fields[1:4]
    return rows


def homofon_text(text, characters, seed):
    """The first `characters` characters of `text` (whole lines), each
    character of the alphabet one of its three codes."""
    rows = default_key()
    draws = Draws(seed)
    lines, plain, taken = [], [], 0
    for line in text.split("\n"):
        if taken >= characters:
            break
        taken += len(line)
        kept = "".join(c for c in line if c in rows)
        plain.append(kept)
        lines.append("".join(rows[c][draws.below(3)] for c in kept))
    return "\n".join(lines) + "\n", "\n".join(plain)


LETTERS = {
    "en": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "pl": "AĄBCĆDEĘFGHIJKLŁMNŃOÓPQRSŚTUVWXYZŹŻ",
}


def plain_letters(text, language, with_space):
    """`text` as the letter models read it: upper case, the language's
    letters, and with_space a single space for each run of anything else."""
    letters = LETTERS[language]
    out = []
    for c in text.upper():
        if c in letters:
            out.append(c)
        elif with_space and out and out[-1] != " ":
            out.append(" ")
    return "".join(out).strip()


def free_cipher(text, language, length, symbols, seed, form, with_space=False, start=0):
    """`length` letters of `text` from letter `start` on, under `symbols`
    symbols given out in proportion to the letters' counts (at least one
    each), each place drawing one of its letter's; as characters or numbers,
    17 to a line."""
    plain = plain_letters(text, language, with_space)[start:start + length]
    counts = {}
    for c in plain:
        counts[c] = counts.get(c, 0) + 1
    order = sorted(counts, key=lambda c: (-counts[c], c))
    homophones = {c: 1 for c in order}
    for _ in range(max(symbols - len(order), 0)):
        most = max(order, key=lambda c: counts[c] / homophones[c])
        homophones[most] += 1
    draws = Draws(seed)
    if form == "chars":
        pool = [chr(c) for c in range(33, 127)] + [chr(c) for c in range(0x3B1, 0x3CA)]
    else:
        pool = [str(n) for n in range(1, 1000)]
    names = {}
    for c in order:
        names[c] = [pool.pop(draws.below(len(pool))) for _ in range(homophones[c])]
    cells = [names[c][draws.below(len(names[c]))] for c in plain]
    joiner = "" if form == "chars" else " "
    lines = [joiner.join(cells[i:i + 17]) for i in range(0, len(cells), 17)]
    return "\n".join(lines) + "\n", plain


