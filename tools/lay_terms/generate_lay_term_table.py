#!/usr/bin/env python3
"""Generates the drug search's lay-term table (src/core/data/drug_lay_term_table.cpp).

Input: lay_terms_by_tag.txt beside this script, one line per clinical tag in the order of the
tag's first appearance in the map:

    - `tag` (N): "term", "term", ...

Each tag lists its lay terms in map order; a term naming several tags stands under each of them.
The script rebuilds one map order that yields exactly this grouping (terms merged so that every
tag keeps its order and tags first appear in the listed order; a term's own tags follow the
listed tag order), checks the counts, and writes the C++ table.

Usage: tools/lay_terms/generate_lay_term_table.py [--check]
  --check  exits non-zero when the committed table differs from what would be written.
"""

import re
import sys
import unicodedata
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SOURCE = HERE / "lay_terms_by_tag.txt"
TARGET = ROOT / "src" / "core" / "data" / "drug_lay_term_table.cpp"

# What the table must hold; a dropped or doubled row shows here first.
EXPECTED_TERMS = 537
EXPECTED_TAGS = 49
EXPECTED_BY_TAG_COUNT = {1: 433, 2: 93, 3: 11}
EXPECTED_DISTINCT_FOLDED = 490

LINE = re.compile(r'^- `([a-z_0-9]+)` \((\d+)\): (.*)\.$')
TERM = re.compile(r'"([^"]*)"')


def fail(message):
    sys.exit("lay terms: " + message)


def fold(text):
    """The drug search folding, for the distinct-key check."""
    text = "".join(ch.lower() if ch != "\u0130" else "i" for ch in text)
    for old, new in (("ı", "i"), ("i\u0307", "i"), ("ğ", "g"), ("ü", "u"), ("ş", "s"),
                     ("ö", "o"), ("ç", "c"), ("â", "a"), ("î", "i"), ("û", "u"), ("ä", "a"),
                     ("ß", "ss"), ("®", ""), ("™", "")):
        text = text.replace(old, new)
    return re.sub(r"[^a-z0-9]+", " ", text).strip()


def read_groups():
    groups = []
    for number, raw in enumerate(SOURCE.read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip():
            continue
        match = LINE.match(raw)
        if not match:
            fail(f"line {number} is not a tag line")
        tag, count, rest = match.group(1), int(match.group(2)), match.group(3)
        terms = TERM.findall(rest)
        if len(terms) != count:
            fail(f"tag {tag} announces {count} terms but lists {len(terms)}")
        if len(set(terms)) != len(terms):
            fail(f"tag {tag} lists a term twice")
        for term in terms:
            if term != unicodedata.normalize("NFC", term) or term != term.lower():
                fail(f"term {term!r} of {tag} is not lower-case NFC text")
        groups.append((tag, terms))
    if len({tag for tag, _ in groups}) != len(groups):
        fail("a tag stands twice")
    return groups


def rebuild_map(groups):
    tag_index = {tag: i for i, (tag, _) in enumerate(groups)}
    tags_of = {}
    for tag, terms in groups:
        for term in terms:
            tags_of.setdefault(term, []).append(tag)
    for term in tags_of:
        tags_of[term].sort(key=tag_index.__getitem__)
    heads = [0] * len(groups)
    started = [False] * len(groups)
    order = []
    while len(order) < len(tags_of):
        chosen = None
        for i, (tag, terms) in enumerate(groups):
            if heads[i] == len(terms):
                continue
            term = terms[heads[i]]
            own = [tag_index[t] for t in tags_of[term]]
            if any(groups[j][1][heads[j]] != term for j in own if heads[j] < len(groups[j][1])):
                continue
            # Tags must first appear in the listed order.
            first_new = [j for j in own if not started[j]]
            if first_new and not all(started[k] or k in own for k in range(min(first_new))):
                continue
            chosen = term
            break
        if chosen is None:
            fail("no map order yields this grouping")
        order.append(chosen)
        for tag in tags_of[chosen]:
            j = tag_index[tag]
            heads[j] += 1
            started[j] = True
    return [(term, tags_of[term]) for term in order]


def inverse(entries):
    view = {}
    for term, tags in entries:
        for tag in tags:
            view.setdefault(tag, []).append(term)
    return list(view.items())


def check(groups, entries):
    if inverse(entries) != [(tag, terms) for tag, terms in groups]:
        fail("the rebuilt map does not give the grouping back")
    if len(entries) != EXPECTED_TERMS:
        fail(f"{len(entries)} terms instead of {EXPECTED_TERMS}")
    if len(groups) != EXPECTED_TAGS:
        fail(f"{len(groups)} tags instead of {EXPECTED_TAGS}")
    by_count = {}
    for _, tags in entries:
        by_count[len(tags)] = by_count.get(len(tags), 0) + 1
    if by_count != EXPECTED_BY_TAG_COUNT:
        fail(f"terms by number of tags {by_count} instead of {EXPECTED_BY_TAG_COUNT}")
    folded = {fold(term) for term, _ in entries}
    if len(folded) != EXPECTED_DISTINCT_FOLDED:
        fail(f"{len(folded)} distinct folded terms instead of {EXPECTED_DISTINCT_FOLDED}")


def cpp_text(text):
    out = []
    for ch in text:
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif 0x20 <= ord(ch) < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\u{ord(ch):04x}")
    return 'u"' + "".join(out) + '"'


def render(groups, entries):
    tag_index = {tag: i for i, (tag, _) in enumerate(groups)}
    lines = [
        "// Generated by tools/lay_terms/generate_lay_term_table.py from",
        "// tools/lay_terms/lay_terms_by_tag.txt. Do not edit: change the list and run the script.",
        "",
        '#include "core/data/drug_lay_term_table.h"',
        "",
        "namespace drug_lay_term_table {",
        "",
        f"const char16_t* const tagNames[tagCount] = {{",
    ]
    lines += [f"    {cpp_text(tag)}," for tag, _ in groups]
    lines += ["};", "", f"const Row rows[rowCount] = {{"]
    for term, tags in entries:
        indices = ", ".join(str(tag_index[t]) for t in tags)
        lines.append(f"    {{{cpp_text(term)}, {len(tags)}, {{{indices}}}}},")
    lines += ["};", "", "} // namespace drug_lay_term_table", ""]
    return "\n".join(lines)


def main():
    groups = read_groups()
    entries = rebuild_map(groups)
    check(groups, entries)
    text = render(groups, entries)
    if "--check" in sys.argv[1:]:
        current = TARGET.read_text(encoding="utf-8") if TARGET.exists() else ""
        if current != text:
            fail(f"{TARGET.relative_to(ROOT)} is out of date; run the script")
        return
    TARGET.write_text(text, encoding="utf-8")
    print(f"wrote {TARGET.relative_to(ROOT)}: {len(entries)} terms, {len(groups)} tags")


if __name__ == "__main__":
    main()
