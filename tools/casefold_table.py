#!/usr/bin/env python3
"""Prints the simple case folding table of platform/casefold.cpp from Python's Unicode data.

Each row is {first, last, delta, stride}: every stride-th code point from first to last
folds to itself plus delta. A character whose full folding is several characters (German
sharp s, ligatures) keeps its simple one, as a file system's upcase table does.
"""
import unicodedata

folds = []
for cp in range(0x110000):
    if 0xD800 <= cp < 0xE000:
        continue
    ch = chr(cp)
    folded = ch.casefold()
    if len(folded) != 1:
        lower = ch.lower()
        folded = lower if len(lower) == 1 else ch
    if folded != ch:
        folds.append((cp, ord(folded)))

runs = []
for cp, target in folds:
    delta = target - cp
    if runs:
        first, last, d, stride = runs[-1]
        gap = cp - last
        if d == delta and ((stride == 0 and gap in (1, 2)) or (stride and gap == stride)):
            runs[-1] = (first, cp, d, stride or gap)
            continue
    runs.append((cp, cp, delta, 0))

print("// Unicode %s, %d characters in %d rows." % (unicodedata.unidata_version, len(folds), len(runs)))
for first, last, delta, stride in runs:
    print("    {0x%04X, 0x%04X, %d, %d}," % (first, last, delta, max(stride, 1)))
