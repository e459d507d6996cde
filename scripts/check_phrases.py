#!/usr/bin/env python3
"""Checks kresk's phrase list (screensaver/phrases.txt) and tries candidate lines.

    scripts/check_phrases.py                 check the list; exit 1 on a broken rule
    scripts/check_phrases.py --against REF   also demand that each line keeps REF's length
    scripts/check_phrases.py -t "Текст" ...  show length, letters and whether each reads back

The hard rules are those the kresk tests hold (length table, order, fixed examples, eight
texts standing twice, palindromes). The soft report lists lines that hold a shorter line of
the list word for word, and the frames that make a line read as a wrapper around another.
"""
import argparse
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PHRASES = ROOT / "screensaver" / "phrases.txt"

LENGTHS = {
    7: 2, 8: 10, 9: 4, 10: 14, 11: 12, 12: 28, 13: 14, 14: 22, 15: 14, 16: 11, 17: 22,
    18: 26, 19: 23, 20: 21, 21: 16, 22: 27, 23: 24, 24: 24, 25: 20, 26: 24, 27: 20, 28: 10,
    29: 10, 30: 13, 31: 5, 32: 7, 33: 6, 34: 10, 35: 2, 36: 6, 37: 3, 38: 4, 39: 1, 40: 1,
    41: 1, 42: 3, 43: 1, 45: 1, 46: 5, 47: 1, 49: 1, 51: 1, 56: 1,
}
EXAMPLES = {
    1: "OOOOOOO", 2: "Дом мод", 11: "Ленин ел", 15: "Я ем змея", 17: "Тело колет",
    471: "Но невидим архангел: мороз узором лег на храм и дивен он",
}
MARKS = set(" ,-!?:.'")

FRAMES = [
    ("Он, ..., но", r"^Он, .*, но\W*$"),
    ("А ..., а", r"^А .*, а\W*$"),
    ("Я так ..., Катя", r"^Я так .*Катя\W*$"),
    ("Меня ..., я нем", r"^Меня .*я нем\W*$"),
    ("Я нёс ..., Сеня", r"^Я н[её]с .*Сеня\W*$"),
    ("Он дал ... ладно", r"^Он дал .*[Лл]адно\W*$"),
    ("Но ... он", r"^Но .* он\W*$"),
    ("тут ... тут", r"^Тут .* тут\W*$"),
    ("Город/Шорох/Голод/Мороз у ...", r"^(Город|Шорох|Голод|Мороз) у "),
    ("... at the end", r"\.\.\.$"),
]


def is_letter(c):
    return "а" <= c.lower() <= "я" or c in "Ёё"


def letters(text):
    return "".join(c.lower().replace("ё", "е") for c in text if is_letter(c))


def words(text):
    return [w.replace("ё", "е") for w in re.findall(r"[а-яё]+", text.lower())]


def reads_back(text):
    s = letters(text)
    if s == s[::-1]:
        return "yes"
    t = s.replace("ь", "").replace("ъ", "")
    return "sign" if t == t[::-1] else "no"


def contains(longer, shorter):
    """Whether shorter stands in longer word for word, or with at most two words slipped in."""
    n = len(shorter)
    if any(longer[i:i + n] == shorter for i in range(len(longer) - n + 1)):
        return True
    rest = iter(longer)
    return len(longer) - n <= 2 and all(word in rest for word in shorter)


def check(lines, against=None):
    faults = []
    if len(lines) != 471:
        faults.append(f"{len(lines)} lines, not 471")
    for index, text in EXAMPLES.items():
        if index <= len(lines) and lines[index - 1] != text:
            faults.append(f"line {index} must read {text!r}")
    signs = 0
    for n, line in enumerate(lines[1:], start=2):
        bad = [c for c in line if not (is_letter(c) or c in MARKS)]
        if bad or not line or not is_letter(line[0]) or "  " in line or line.endswith(" "):
            faults.append(f"line {n}: stray character or spacing: {line}")
        back = reads_back(line)
        if back == "no":
            faults.append(f"line {n}: does not read back: {line}")
        signs += back == "sign"
    if signs > 20:
        faults.append(f"{signs} lines need a sign set aside (at most 20)")
    counted = collections.Counter(len(line) for line in lines)
    if dict(counted) != LENGTHS:
        for length in sorted(set(counted) | set(LENGTHS)):
            if counted[length] != LENGTHS.get(length, 0):
                faults.append(f"length {length}: {counted[length]} lines, want {LENGTHS.get(length, 0)}")
    for n in range(1, len(lines)):
        if len(lines[n]) < len(lines[n - 1]):
            faults.append(f"line {n + 1} is shorter than the line before it")
    seen = collections.Counter(lines)
    twice = [t for t, c in seen.items() if c == 2]
    faults += [f"stands {c} times: {t}" for t, c in seen.items() if c > 2]
    if len(twice) != 8:
        faults.append(f"{len(twice)} texts stand twice, want 8")
    first = {}
    for n, line in enumerate(lines[1:], start=2):
        key = letters(line)
        if key in first and lines[first[key] - 1] != line:
            faults.append(f"lines {first[key]} and {n} share their letters")
        first.setdefault(key, n)
    if against is not None:
        for n, (old, new) in enumerate(zip(against, lines), start=1):
            if len(old) != len(new):
                faults.append(f"line {n}: length {len(new)}, was {len(old)}")
    return faults


def report(lines):
    split = [words(line) for line in lines]
    inside = []
    for n, w in enumerate(split[1:], start=2):
        for m, v in enumerate(split[1:], start=2):
            if len(v) < len(w) and contains(w, v):
                inside.append((n, m, len(w) - len(v)))
    frames = collections.defaultdict(list)
    for n, line in enumerate(lines[1:], start=2):
        for name, pattern in FRAMES:
            if re.search(pattern, line):
                frames[name].append(n)
    return inside, frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--file", type=pathlib.Path, default=PHRASES)
    parser.add_argument("--against", type=pathlib.Path)
    parser.add_argument("-t", "--try", dest="tries", nargs="+")
    args = parser.parse_args()
    if args.tries:
        for text in args.tries:
            s = letters(text)
            print(f"{len(text):3} chars {len(s):3} letters {reads_back(text):4} {text}")
            if reads_back(text) == "no":
                print(f"{'':26}{s}\n{'':26}{s[::-1]}")
        return 0
    lines = args.file.read_text(encoding="utf-8").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    against = None
    if args.against:
        against = args.against.read_text(encoding="utf-8").split("\n")[:len(lines)]
    faults = check(lines, against)
    inside, frames = report(lines)
    for n, m, extra in inside:
        print(f"line {n} holds line {m} with {extra} more word(s): {lines[n - 1]}  <  {lines[m - 1]}")
    for name, _ in FRAMES:
        found = frames.get(name, [])
        if found:
            print(f"frame {name}: {len(found)} line(s): {' '.join(map(str, found))}")
    for fault in faults:
        print("FAULT:", fault)
    print(f"{len(inside)} containments, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
