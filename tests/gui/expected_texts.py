# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The program's texts as the tests expect them, read from the catalogue
the Qt Test suites use too (tests/support/expected_texts.def).

lines(name, *values) gives a text as the lines a message box shows, with
%1, %2 ... filled in; text(name, *values) the same joined by line breaks.
"""

import os
import re

CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support", "expected_texts.def")


def _read(path):
    with open(path, encoding="utf-8") as f:
        source = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
    texts = {}
    for name, literals in re.findall(r"TEXT\((\w+),((?:\s*\"(?:[^\"\\]|\\.)*\")+)\)", source):
        parts = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", literals)
        texts[name] = "".join(parts).replace("\\r\\n", "\n").replace('\\"', '"').replace("\\\\", "\\")
    return texts


TEXTS = _read(CATALOGUE)


def text(name, *values):
    result = TEXTS[name]
    for number, value in enumerate(values, 1):
        result = result.replace("%" + str(number), str(value))
    return result


def lines(name, *values):
    return text(name, *values).split("\n")
