#!/usr/bin/env python3
"""Writes the offensive-word list the content tool keeps out of levels and quotes.

Usage: make_offensive.py DEFAULT_JSON OUT
DEFAULT_JSON is dictionary/default.json of the npm package leo-profanity 1.9.0.
"""
import json
import sys


def main():
    source, out = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        words = json.load(f)
    with open(out, "w", encoding="utf-8") as f:
        f.write("# The English word list of the npm package leo-profanity 1.9.0 (dictionary/default.json), MIT licence,\n")
        f.write("# one entry a line as the package lists it. Remade by tools/content/make_offensive.py.\n")
        for word in words:
            f.write(word.strip().lower() + "\n")


if __name__ == "__main__":
    main()
