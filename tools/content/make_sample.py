#!/usr/bin/env python3
"""Cuts the small sample input of the content tool's determinism test out of the installed packages.

Usage: make_sample.py OUT_DIR  (reads /usr/share/wordnet, /usr/share/dict, /usr/share/games/fortunes and the
committed spoken-frequency list beside this script)
"""
import os
import sys

WORDNET = "/usr/share/wordnet"
ROOT_LEMMAS = [("n", "bird"), ("n", "tree"), ("n", "fish"), ("n", "vegetable"), ("n", "edible_fruit"),
               ("n", "hand_tool"), ("n", "weather"), ("n", "saying"), ("n", "remark"), ("v", "cook")]
NAMES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}


def read_data(pos):
    synsets = {}
    with open(os.path.join(WORDNET, "data." + NAMES[pos]), encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            synsets[int(line.split(" ", 1)[0])] = line
    return synsets


def parse(line):
    head, _, gloss = line.partition(" | ")
    f = head.split()
    words = int(f[3], 16)
    at = 4 + 2 * words
    pointers = []
    for i in range(int(f[at])):
        pointers.append(f[at + 1 + 4 * i: at + 5 + 4 * i])
    rest = f[at + 1 + 4 * int(f[at]):]
    return f[:4], f[4:at], pointers, rest, gloss


def read_index(pos):
    index = {}
    with open(os.path.join(WORDNET, "index." + NAMES[pos]), encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            f_ = line.split()
            count = int(f_[3])
            senses = [int(x) for x in f_[4 + count + 2:]]
            index[f_[0]] = senses
    return index


def main(out):
    os.makedirs(os.path.join(out, "wordnet"), exist_ok=True)
    keep = {"n": set(), "v": set()}
    data = {p: read_data(p) for p in "nv"}
    index = {p: read_index(p) for p in "nv"}
    for pos, lemma in ROOT_LEMMAS:
        root = index[pos][lemma][0]
        frontier = [(root, 0)]
        seen = {root}
        while frontier and len(seen) < 400:
            offset, depth = frontier.pop(0)
            _, _, pointers, _, _ = parse(data[pos][offset])
            for symbol, target, tpos, _ in pointers:
                if symbol == "~" and tpos == pos and depth < 4 and int(target) not in seen:
                    seen.add(int(target))
                    frontier.append((int(target), depth + 1))
        keep[pos] |= seen
    # Every broader meaning of a kept meaning stays too, so ancestor tests see the real chains.
    for pos in "nv":
        todo = list(keep[pos])
        while todo:
            _, _, pointers, _, _ = parse(data[pos][todo.pop()])
            for symbol, target, tpos, _ in pointers:
                if symbol in ("@", "@i") and tpos == pos and int(target) not in keep[pos]:
                    keep[pos].add(int(target))
                    todo.append(int(target))
    lemmas = set()
    for pos in "nv":
        with open(os.path.join(out, "wordnet", "data." + NAMES[pos]), "w", encoding="latin-1") as f:
            for offset in sorted(keep[pos]):
                head, words, pointers, rest, gloss = parse(data[pos][offset])
                kept = [p for p in pointers if p[0] in ("@", "@i", "~", ";u") and p[2] == pos and int(p[1]) in keep[pos]]
                for i in range(0, len(words), 2):
                    lemmas.add(words[i].lower())
                fields = head + words + ["%03d" % len(kept)] + [x for p in kept for x in p] + rest
                f.write(" ".join(fields) + " | " + gloss.rstrip("\n") + "\n")
        with open(os.path.join(out, "wordnet", "index." + NAMES[pos]), "w", encoding="latin-1") as f:
            for lemma in sorted(index[pos]):
                senses = [s for s in index[pos][lemma] if s in keep[pos]]
                if senses:
                    f.write("%s %s %d 0 %d 0 %s\n" % (lemma, pos, len(senses), len(senses),
                                                      " ".join("%08d" % s for s in senses)))
    for pos in "ar":
        open(os.path.join(out, "wordnet", "data." + NAMES[pos]), "w").close()
        open(os.path.join(out, "wordnet", "index." + NAMES[pos]), "w").close()
    with open(os.path.join(WORDNET, "cntlist.rev")) as f, open(os.path.join(out, "wordnet", "cntlist.rev"), "w") as o:
        for line in f:
            if line.split("%", 1)[0] in lemmas:
                o.write(line)
    quotes = open("/usr/share/games/fortunes/wisdom", encoding="latin-1").read().split("\n%\n")[:120]
    with open(os.path.join(out, "quotes"), "w") as f:
        f.write("\n%\n".join(quotes) + "\n%\n")
    text_words = set(w.strip(".,;:!?()\"'").lower() for q in quotes for w in q.split())
    wanted = lemmas | text_words | {"use"}
    for name, source in (("common.txt", "american-english-small"), ("all.txt", "american-english")):
        with open(os.path.join("/usr/share/dict", source)) as f, open(os.path.join(out, name), "w") as o:
            for line in f:
                if line.strip() in wanted:
                    o.write(line)
    spoken = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "spoken-frequency.txt")
    with open(spoken) as f, open(os.path.join(out, "spoken.txt"), "w") as o:
        for line in f:
            if not line.startswith("#") and line.split()[1] in wanted:
                o.write(line)
    offensive = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "offensive-words.txt")
    with open(offensive) as f, open(os.path.join(out, "offensive.txt"), "w") as o:
        o.write(f.read())


if __name__ == "__main__":
    main(sys.argv[1])
