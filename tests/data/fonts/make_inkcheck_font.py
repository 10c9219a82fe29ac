#!/usr/bin/python3
# Writes inkcheck.ttf beside this script: a tiny TrueType font in which some
# characters that show as themselves draw nothing, and others a filled square.
#
# The font stands in for installed fonts that draw a character as nothing (a
# music font's null notehead, a CJK font's compatibility ideographs).  Run it
# with Debian's python3-fonttools; the tests load the .ttf it writes and need
# no fontTools themselves.
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "Omvari Ink Check"
UNITS = 1000
ADVANCE = 600

# Characters whose glyph has no outline at all.
BLANK = {
    0x006B: "k",  # a letter drawn by this font when it is the widget's own
    0xFA2E: "uniFA2E",  # CJK compatibility ideographs
    0xFA2F: "uniFA2F",
    0x1D159: "u1D159",  # musical symbol null notehead
}
# Characters whose glyph is a filled square.
INKED = {
    0xA000: "uniA000",  # Yi syllable it
    0xFA2D: "uniFA2D",
}


def square(inset):
    pen = TTGlyphPen(None)
    pen.moveTo((inset, 0))
    pen.lineTo((inset, 700))
    pen.lineTo((ADVANCE - inset, 700))
    pen.lineTo((ADVANCE - inset, 0))
    pen.closePath()
    return pen.glyph()


def box():
    # The missing glyph as most fonts draw it: an empty box.
    pen = TTGlyphPen(None)
    for inset, clockwise in ((50, True), (100, False)):
        corners = [(inset, 0), (inset, 700 - inset + 50), (ADVANCE - inset, 700 - inset + 50),
                   (ADVANCE - inset, 0)]
        if not clockwise:
            corners.reverse()
        pen.moveTo(corners[0])
        for corner in corners[1:]:
            pen.lineTo(corner)
        pen.closePath()
    return pen.glyph()


def blank():
    return TTGlyphPen(None).glyph()


def build(path):
    names = [".notdef", "space"] + sorted(set(BLANK.values())) + sorted(set(INKED.values()))
    glyphs = {".notdef": box(), "space": blank()}
    glyphs.update({name: blank() for name in BLANK.values()})
    glyphs.update({name: square(80) for name in INKED.values()})
    cmap = {0x20: "space"}
    cmap.update(BLANK)
    cmap.update(INKED)

    builder = FontBuilder(UNITS, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    metrics = {}
    for name in names:
        bounds = glyphs[name]
        bounds.recalcBounds(builder.font["glyf"])
        metrics[name] = (ADVANCE, getattr(bounds, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    # The same bytes on every run: no time of making in the header.
    builder.updateHead(created=0, modified=0)
    builder.font.recalcTimestamp = False
    builder.save(path)


if __name__ == "__main__":
    build(os.path.join(os.path.dirname(os.path.abspath(__file__)), "inkcheck.ttf"))
