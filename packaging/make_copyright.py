#!/usr/bin/env python3
"""Writes the package's copyright file in Debian's machine-readable format.

    make_copyright.py HEAD CC_BY_SA OUT [PACKAGE:LICENCE ...]

HEAD holds the header, the Files paragraphs and the project's own licence; the CC-BY-SA-4.0 text of the
file CC_BY_SA follows as a License paragraph, then, for each PACKAGE:LICENCE, the stand-alone License
paragraph of that name from /usr/share/doc/PACKAGE/copyright (a font package's own text), so that every
licence a Files paragraph names has its text.
"""
import sys
from pathlib import Path


def paragraph_body(text):
    lines = text.rstrip("\n").split("\n")
    return "".join(" .\n" if not line.strip() else f" {line}\n" for line in lines)


def licence_paragraph(copyright_file, name):
    lines = Path(copyright_file).read_text(encoding="utf-8").split("\n")
    for i, line in enumerate(lines):
        if line.rstrip() == f"License: {name}":
            body = []
            for more in lines[i + 1:]:
                if not more.startswith((" ", "\t")):
                    break
                body.append(more.rstrip())
            if body:
                return f"License: {name}\n" + "\n".join(body) + "\n"
    sys.exit(f"make_copyright: no stand-alone 'License: {name}' paragraph in {copyright_file}")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    head, cc_by_sa, out, *font_licences = sys.argv[1:]
    text = Path(head).read_text(encoding="utf-8").rstrip("\n") + "\n"
    text += ("\nLicense: CC-BY-SA-4.0\n https://creativecommons.org/licenses/by-sa/4.0/legalcode\n .\n"
             + paragraph_body(Path(cc_by_sa).read_text(encoding="utf-8")))
    for pair in font_licences:
        package, name = pair.split(":", 1)
        text += "\n" + licence_paragraph(f"/usr/share/doc/{package}/copyright", name)
    Path(out).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
