#!/usr/bin/env python3
"""Draws the planner's pictures and the toolkit's newer ones as SVG, then renders the PNGs.

Style: flat shapes on a transparent ground, bold strokes with round ends, no
outlines around fills; the palette below and nothing else.  A 32-unit design
stays legible when a menu shows it at 16 pixels, so strokes are at least 3
units wide there.  The 16-pixel pictures are drawn on a 16-unit grid of their
own.

Usage: python3 drawicons.py   (needs rsvg-convert, Debian package librsvg2-bin)
"""

import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
PLANNER = HERE
TOOLKIT = os.path.join(ROOT, "LibGui", "images")

# Palette.
BLUE = "#285aa0"
LBLUE = "#a9c3e6"
GREEN = "#28963c"
LGREEN = "#bfe3c6"
RED = "#aa2828"
LRED = "#f2c0c0"
YELLOW = "#ffcc00"
DYELLOW = "#c88c00"
ORANGE = "#e07818"
PURPLE = "#7a4fa0"
LPURPLE = "#d9c8ea"
GREY = "#3c3c3c"
MGREY = "#8c8c8c"
LGREY = "#dcdcdc"
WHITE = "#ffffff"
FONT = "DejaVu Sans"
# How much of its grid a design fills, by grid size.
INSET = {32: 0.92, 16: 0.94}


def svg(size, body):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {size} {size}">{body}</svg>\n'
    )


def scaled(factor, body):
    return f'<g transform="scale({factor})">{body}</g>'


def at(x, y, s, body):
    """Body drawn on the 32-unit grid, placed at (x, y) and scaled by s."""
    return f'<g transform="translate({x} {y}) scale({s})">{body}</g>'


def line(points, colour, width, extra=""):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return (
        f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="{width}" '
        f'stroke-linecap="round" stroke-linejoin="round" {extra}/>'
    )


def poly(points, colour):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return f'<polygon points="{pts}" fill="{colour}"/>'


def rect(x, y, w, h, fill, rx=0, stroke=None, sw=0):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{s}/>'


def circle(cx, cy, r, fill, stroke=None, sw=0):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{s}/>'


def text(x, y, size, colour, t, weight="bold"):
    return (
        f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
        f'fill="{colour}" text-anchor="middle">{t}</text>'
    )


# --- 32-unit parts ------------------------------------------------------------


def page(x=5, y=3, w=22, h=26, fill=WHITE, edge=BLUE):
    return rect(x, y, w, h, fill, 2, edge, 2.5)


def calendar(x=3, y=4, w=26, h=25, head=RED, body=""):
    """A calendar sheet: coloured head with two rings, white body."""
    out = rect(x, y, w, h, WHITE, 2.5, GREY, 2)
    out += rect(x, y, w, 7, head, 2.5) + rect(x, y + 4, w, 3, head)
    out += rect(x + w * 0.25 - 1.5, y - 3, 3, 6, GREY, 1.5)
    out += rect(x + w * 0.75 - 1.5, y - 3, 3, 6, GREY, 1.5)
    return out + body


def grid(x, y, cols, rows, step, colour, dot=2.4):
    return "".join(
        rect(x + c * step, y + r * step, dot, dot, colour) for r in range(rows) for c in range(cols)
    )


def clock(cx=16, cy=16, r=12, face=WHITE, edge=BLUE, hands=GREY, wedge=None, sw=3):
    out = circle(cx, cy, r, face, edge, sw)
    if wedge:
        colour, dashed = wedge
        end_x, end_y = cx + r - sw / 2 - 0.5, cy
        path = (
            f'<path d="M{cx},{cy} L{cx},{cy - r + sw / 2 + 0.5} '
            f'A{r - sw / 2 - 0.5},{r - sw / 2 - 0.5} 0 0 1 {end_x},{end_y} Z" fill="{colour}"'
        )
        path += ' stroke="%s" stroke-width="1.2" stroke-dasharray="2 1.5"/>' % BLUE if dashed else "/>"
        out += path
    out += line([(cx, cy - r * 0.6), (cx, cy), (cx + r * 0.45, cy + r * 0.3)], hands, sw * 0.8)
    return out


def stopwatch(cx=15, cy=18, r=11):
    out = rect(cx - 3, cy - r - 5, 6, 4, GREY, 1)
    out += line([(cx + r * 0.7, cy - r * 0.75), (cx + r * 0.95, cy - r)], GREY, 3)
    out += circle(cx, cy, r, WHITE, GREY, 3)
    out += line([(cx, cy - r * 0.55), (cx, cy)], RED, 3)
    return out


def person(cx=16, top=4, scale=1.0, colour=BLUE):
    s = scale
    out = circle(cx, top + 6 * s, 6 * s, colour)
    out += (
        f'<path d="M{cx - 11 * s},{top + 26 * s} C{cx - 11 * s},{top + 15 * s} '
        f'{cx + 11 * s},{top + 15 * s} {cx + 11 * s},{top + 26 * s} Z" fill="{colour}"/>'
    )
    return out


def notebook(x=6, y=3, colour=BLUE):
    out = rect(x, y, 20, 26, colour, 2)
    out += rect(x + 5, y + 2, 13, 22, WHITE, 1)
    out += "".join(line([(x + 8, y + 7 + 5 * i), (x + 15, y + 7 + 5 * i)], colour, 2) for i in range(3))
    return out


def checkbox(x=5, y=5, size=22, edge=BLUE, tick=False, inner=""):
    out = rect(x, y, size, size, WHITE, 3, edge, 3)
    if tick:
        out += line([(x + size * 0.2, y + size * 0.5), (x + size * 0.42, y + size * 0.74),
                     (x + size * 0.85, y + size * 0.2)], GREEN, 4)
    return out + inner


def pin(cx=16, top=3, colour=ORANGE):
    out = (
        f'<path d="M{cx},{top + 26} C{cx - 4},{top + 19} {cx - 10},{top + 15} {cx - 10},{top + 9} '
        f'A10,10 0 0 1 {cx + 10},{top + 9} C{cx + 10},{top + 15} {cx + 4},{top + 19} {cx},{top + 26} Z" '
        f'fill="{colour}"/>'
    )
    return out + circle(cx, top + 9, 4, WHITE)


def plus_badge(cx=24, cy=24):
    return circle(cx, cy, 7.5, GREEN) + line([(cx - 4, cy), (cx + 4, cy)], WHITE, 3) + line(
        [(cx, cy - 4), (cx, cy + 4)], WHITE, 3)


def tick_badge(cx=24, cy=24):
    return circle(cx, cy, 7.5, GREEN) + line(
        [(cx - 4, cy), (cx - 1, cy + 3), (cx + 4, cy - 3)], WHITE, 2.8)


def cross_badge(cx=24, cy=24):
    return circle(cx, cy, 7.5, RED) + line([(cx - 3, cy - 3), (cx + 3, cy + 3)], WHITE, 2.8) + line(
        [(cx + 3, cy - 3), (cx - 3, cy + 3)], WHITE, 2.8)


def play_badge(cx=24, cy=24, colour=GREEN, double=False):
    out = circle(cx, cy, 7.5, colour)
    if double:
        out += poly([(cx - 5, cy - 4), (cx, cy), (cx - 5, cy + 4)], WHITE)
        out += poly([(cx, cy - 4), (cx + 5, cy), (cx, cy + 4)], WHITE)
    else:
        out += poly([(cx - 2.5, cy - 4.5), (cx + 4.5, cy), (cx - 2.5, cy + 4.5)], WHITE)
    return out


def stop_badge(cx=24, cy=24):
    return circle(cx, cy, 7.5, RED) + rect(cx - 3.5, cy - 3.5, 7, 7, WHITE, 1)


def arrow(direction, colour=BLUE, cx=16, cy=16, length=22, width=4.5):
    """A straight arrow with an open head; direction is 'r', 'l', 'u' or 'd'."""
    h = length / 2
    head = length * 0.38
    pts = {
        "r": ([(cx - h, cy), (cx + h, cy)], [(cx + h - head, cy - head), (cx + h, cy), (cx + h - head, cy + head)]),
        "l": ([(cx + h, cy), (cx - h, cy)], [(cx - h + head, cy - head), (cx - h, cy), (cx - h + head, cy + head)]),
        "u": ([(cx, cy + h), (cx, cy - h)], [(cx - head, cy - h + head), (cx, cy - h), (cx + head, cy - h + head)]),
        "d": ([(cx, cy - h), (cx, cy + h)], [(cx - head, cy + h - head), (cx, cy + h), (cx + head, cy + h - head)]),
    }[direction]
    return line(pts[0], colour, width) + line(pts[1], colour, width)


def chevron(direction, colour=BLUE, cx=16, cy=16, size=10, width=5):
    if direction == "r":
        pts = [(cx - size / 2, cy - size), (cx + size / 2, cy), (cx - size / 2, cy + size)]
    elif direction == "l":
        pts = [(cx + size / 2, cy - size), (cx - size / 2, cy), (cx + size / 2, cy + size)]
    elif direction == "u":
        pts = [(cx - size, cy + size / 2), (cx, cy - size / 2), (cx + size, cy + size / 2)]
    else:
        pts = [(cx - size, cy - size / 2), (cx, cy + size / 2), (cx + size, cy - size / 2)]
    return line(pts, colour, width)


def triangle(direction, colour, cx, cy, size):
    if direction == "r":
        return poly([(cx - size * 0.6, cy - size), (cx + size * 0.8, cy), (cx - size * 0.6, cy + size)], colour)
    return poly([(cx + size * 0.6, cy - size), (cx - size * 0.8, cy), (cx + size * 0.6, cy + size)], colour)


def curved_arrow(clockwise, colour=BLUE):
    """Undo (counter-clockwise) and redo (clockwise) arrows."""
    if clockwise:
        path = f'<path d="M7,22 A9,9 0 1 1 23,14" fill="none" stroke="{colour}" stroke-width="4.5" stroke-linecap="round"/>'
        head = poly([(17, 12), (28, 10), (24, 21)], colour)
    else:
        path = f'<path d="M25,22 A9,9 0 1 0 9,14" fill="none" stroke="{colour}" stroke-width="4.5" stroke-linecap="round"/>'
        head = poly([(15, 12), (4, 10), (8, 21)], colour)
    return path + head


def padlock(x, y, s=1.0, closed=True):
    """A padlock of 14 x 16 units at (x, y) times s."""
    shackle = (
        f'<path d="M{x + 3.5 * s},{y + 8 * s} V{y + 5 * s} A{3.5 * s},{3.5 * s} 0 0 1 {x + 10.5 * s},{y + 5 * s} '
        f'V{y + (8 if closed else 4) * s}" fill="none" stroke="{GREY}" stroke-width="{2.6 * s}" '
        f'stroke-linecap="round"/>'
    )
    if not closed:
        shackle = f'<g transform="translate({-4 * s} 0)">{shackle}</g>'
    body = rect(x, y + 7 * s, 14 * s, 9 * s, YELLOW if closed else LGREY, 1.5 * s, DYELLOW if closed else MGREY, 1.5 * s)
    return shackle + body + circle(x + 7 * s, y + 11.5 * s, 1.5 * s, GREY)


def terminal():
    out = rect(3, 5, 26, 21, GREY, 3)
    out += line([(8, 11), (12, 14.5), (8, 18)], WHITE, 2.6)
    out += line([(15, 19), (21, 19)], WHITE, 2.6)
    return out


def plan_bar(x=4, y=12, w=24, h=8, colour=GREEN):
    return rect(x, y, w, h, colour, 2)


def trash(colour=RED):
    out = rect(6, 7, 20, 3, colour, 1) + rect(12, 4, 8, 3, colour, 1)
    out += f'<path d="M8,11 H24 L22.5,28 H9.5 Z" fill="{colour}"/>'
    out += "".join(rect(xx, 14, 2, 11, WHITE, 1) for xx in (11.5, 15, 18.5))
    return out


def pencil(colour=BLUE):
    return (
        f'<g transform="rotate(45 16 16)">{rect(12, 2, 8, 22, colour, 1)}'
        f'{poly([(12, 24), (20, 24), (16, 31)], "#e8c48a")}{poly([(14.6, 28.8), (17.4, 28.8), (16, 31)], GREY)}</g>'
    )


def magnifier(colour=BLUE):
    return circle(13, 13, 8.5, WHITE, colour, 4) + line([(19.5, 19.5), (27, 27)], colour, 5.5)


def clipboard(inner=""):
    out = rect(5, 5, 22, 25, DYELLOW, 3)
    out += rect(8, 9, 16, 18, WHITE, 1)
    out += rect(11, 2.5, 10, 5, GREY, 2)
    return out + inner


def scissors():
    out = circle(9, 23, 4.5, WHITE, RED, 3) + circle(23, 23, 4.5, WHITE, RED, 3)
    out += line([(11.5, 19.5), (22, 4)], GREY, 3.2) + line([(20.5, 19.5), (10, 4)], GREY, 3.2)
    return out


def tree_glyph(colour=BLUE):
    out = line([(8, 8), (8, 25), (16, 25)], GREY, 2.5) + line([(8, 16), (16, 16)], GREY, 2.5)
    out += rect(3, 3, 10, 8, colour, 2) + rect(15, 12, 13, 8, LBLUE, 2) + rect(15, 21, 13, 8, LBLUE, 2)
    return out


def pie(colour=BLUE):
    out = circle(16, 16, 12, LBLUE)
    out += f'<path d="M16,16 L16,4 A12,12 0 0 1 27.4,19.7 Z" fill="{colour}"/>'
    out += f'<path d="M16,16 L27.4,19.7 A12,12 0 0 1 11,26.9 Z" fill="{GREEN}"/>'
    return out


def bars(colour=BLUE):
    """A small gantt chart: the project kind's mark."""
    return rect(4, 5, 14, 5, colour, 1.5) + rect(10, 13, 16, 5, colour, 1.5) + rect(7, 21, 12, 5, colour, 1.5)


def bell(colour):
    out = (
        f'<path d="M16,4 C9,4 8,10 8,15 C8,20 6,22 4,24 H28 C26,22 24,20 24,15 C24,10 23,4 16,4 Z" '
        f'fill="{colour}"/>'
    )
    return out + circle(16, 26.5, 3, colour)


def gear(colour=GREY, cx=16, cy=16, r=9):
    teeth = "".join(
        f'<rect x="{cx - 2.5}" y="{cy - r - 4}" width="5" height="7" rx="1" fill="{colour}" '
        f'transform="rotate({a} {cx} {cy})"/>'
        for a in range(0, 360, 45)
    )
    return teeth + circle(cx, cy, r, colour) + circle(cx, cy, r * 0.42, WHITE)


def chain(colour):
    a = f'<rect x="3" y="11" width="16" height="10" rx="5" fill="none" stroke="{colour}" stroke-width="3.5" transform="rotate(-35 11 16)"/>'
    b = f'<rect x="13" y="11" width="16" height="10" rx="5" fill="none" stroke="{colour}" stroke-width="3.5" transform="rotate(-35 21 16)"/>'
    return a + b


# --- The planner's 32-pixel pictures --------------------------------------------------------

APPOINTMENT_32 = calendar(body=rect(14, 15, 8, 7, RED, 1))
TODO_32 = checkbox()
JOURNAL_32 = notebook()
PERSON_32 = person()
ADDRESS_32 = pin()


def day_sheet():
    return calendar(head=BLUE, body="".join(line([(7, 15 + 4 * i), (25, 15 + 4 * i)], MGREY, 2) for i in range(3)))


def week_sheet():
    return calendar(head=BLUE, body=grid(5.5, 15, 7, 1, 3.3, BLUE, 2.6) + grid(5.5, 21, 7, 1, 3.3, LBLUE, 2.6))


def month_sheet():
    return calendar(head=BLUE, body=grid(6, 13.5, 5, 4, 4.2, BLUE, 2.8))


def nav_sheet(letter, direction):
    """Calendar stepping: a sheet with the unit's letter, the arrow on its free side."""
    if direction == "r":
        return calendar(x=2, y=4, w=20, h=24, head=BLUE, body=text(12, 25, 13, GREY, letter)) + \
            triangle("r", GREEN, 25.5, 20, 6.5)
    return calendar(x=10, y=4, w=20, h=24, head=BLUE, body=text(20, 25, 13, GREY, letter)) + \
        triangle("l", GREEN, 6.5, 20, 6.5)


def lock_icon(main, closed):
    return main + padlock(17, 14, 1.0, closed)


def day_page(x=2, y=6):
    return calendar(x=x, y=y, w=18, h=20, head=BLUE, body=text(x + 9, y + 17.5, 11, GREY, "1"))


def all_pages(x=2, y=6):
    back = rect(x + 6, y - 4, 18, 20, LBLUE, 2) + rect(x + 3, y - 2, 18, 20, LGREY, 2, MGREY, 1)
    return back + calendar(x=x, y=y, w=18, h=20, head=BLUE)


def task_small(x, y):
    return rect(x, y, 12, 12, WHITE, 2, BLUE, 2.5) + line([(x + 3, y + 6), (x + 5.5, y + 9), (x + 10, y + 3)], GREEN, 2.5)


def notify(kind, state):
    ground = notebook(x=2, y=2, colour=LBLUE) if kind == "Diary" else bars(LBLUE)
    cx, cy, r = 21, 21, 10
    if state == "Alert":
        badge = circle(cx, cy, r, RED) + rect(cx - 1.8, cy - 6.5, 3.6, 8, WHITE, 1.5) + circle(cx, cy + 5, 2, WHITE)
    elif state == "Warning":
        badge = poly([(cx, cy - 11), (cx + 11, cy + 9), (cx - 11, cy + 9)], YELLOW)
        badge += rect(cx - 1.6, cy - 4, 3.2, 7, GREY, 1.2) + circle(cx, cy + 5.5, 1.8, GREY)
    elif state == "Due":
        badge = circle(cx, cy, r, ORANGE) + line([(cx, cy - 6), (cx, cy), (cx + 4.5, cy + 3)], WHITE, 3)
    else:
        badge = circle(cx, cy, r, GREEN) + line([(cx - 5, cy), (cx - 1.5, cy + 4), (cx + 5, cy - 4)], WHITE, 3.2)
    return ground + badge


PLANNER_32 = {
    "AddAddress": ADDRESS_32 + plus_badge(),
    "AddAppointment": APPOINTMENT_32 + plus_badge(),
    "AddJournal": JOURNAL_32 + plus_badge(),
    "AddPerson": person(cx=13) + plus_badge(),
    "AddTodo": checkbox(3, 3, 20) + plus_badge(),
    "AdjustComplete": rect(2, 12, 28, 10, WHITE, 2, GREY, 2.5) + rect(4, 14, 15, 6, GREEN, 1)
    + poly([(19, 10), (24, 3), (14, 3)], BLUE) + poly([(19, 24), (24, 31), (14, 31)], BLUE),
    "BaselineGood": rect(4, 14, 6, 14, BLUE, 1) + rect(13, 8, 6, 20, BLUE, 1) + line([(2, 12), (22, 12)], GREY, 2, 'stroke-dasharray="3 2"') + tick_badge(),
    "BaselineDate": rect(4, 14, 6, 14, BLUE, 1) + rect(13, 8, 6, 20, BLUE, 1) + line([(2, 12), (22, 12)], GREY, 2, 'stroke-dasharray="3 2"')
    + calendar(x=17, y=17, w=13, h=12, head=RED),
    "CalGoDate": calendar(head=BLUE, body=grid(6, 14, 5, 3, 4.6, LBLUE, 3)) + arrow("d", GREEN, 23, 14, 16, 4),
    "CalGoToday": calendar(head=BLUE, body=grid(6, 14, 5, 3, 4.6, LBLUE, 3) + circle(16, 19, 5.5, GREEN)),
    "CalLastDay": nav_sheet("D", "l"),
    "CalNextDay": nav_sheet("D", "r"),
    "CalLastWeek": nav_sheet("W", "l"),
    "CalNextWeek": nav_sheet("W", "r"),
    "CalLastMonth": nav_sheet("M", "l"),
    "CalNextMonth": nav_sheet("M", "r"),
    "CalLastYear": nav_sheet("Y", "l"),
    "CalNextYear": nav_sheet("Y", "r"),
    "Calculate": rect(6, 2, 20, 28, GREY, 3) + rect(9, 5, 14, 6, LGREEN, 1) + grid(9, 14, 3, 3, 5, WHITE, 3.6),
    "CalculateDone": rect(4, 2, 18, 26, GREY, 3) + rect(7, 5, 12, 5, LGREEN, 1) + grid(7, 13, 3, 3, 4.5, WHITE, 3) + tick_badge(),
    "ChangeUser": person(cx=11, top=4, scale=0.8) + person(cx=23, top=10, scale=0.8, colour=PURPLE)
    + line([(22, 3), (28, 3), (28, 8)], GREEN, 2.5) + poly([(25, 7), (31, 7), (28, 11)], GREEN),
    "Collapse": rect(3, 3, 12, 12, WHITE, 2, BLUE, 2.5) + line([(6, 9), (12, 9)], BLUE, 2.5)
    + line([(9, 15), (9, 25), (17, 25)], GREY, 2.5) + rect(17, 21, 12, 8, LBLUE, 2),
    "CommandClear": terminal() + cross_badge(),
    "CommandRun": terminal() + play_badge(),
    "CommandRunAll": terminal() + play_badge(double=True),
    "CommandSkip": terminal() + circle(24, 24, 7.5, ORANGE) + poly([(19.5, 20), (25, 24), (19.5, 28)], WHITE) + rect(25.5, 20, 2.5, 8, WHITE),
    "Compact": rect(3, 14, 26, 4, GREY, 1) + arrow("d", BLUE, 16, 7, 8, 4) + arrow("u", BLUE, 16, 25, 8, 4),
    "CompleteRunning": stopwatch() + tick_badge(),
    "Cut": scissors(),
    "Day": day_sheet(),
    "Delete": trash(),
    "DiaryAlertW": notify("Diary", "Alert"),
    "DiaryWarningW": notify("Diary", "Warning"),
    "DiaryDueW": notify("Diary", "Due"),
    "DiaryNoAlertW": notify("Diary", "NoAlert"),
    "ProjectAlertW": notify("Project", "Alert"),
    "ProjectWarningW": notify("Project", "Warning"),
    "ProjectDueW": notify("Project", "Due"),
    "ProjectNoAlertW": notify("Project", "NoAlert"),
    "Edit": pencil(),
    "Exit": rect(4, 3, 14, 26, WHITE, 1.5, GREY, 2.5) + poly([(4, 3), (13, 7), (13, 32), (4, 29)], DYELLOW)
    + arrow("r", RED, 22, 16, 15, 4),
    "Find": magnifier(),
    "First": rect(5, 7, 4, 18, BLUE, 1) + triangle("l", BLUE, 18, 16, 9),
    "Last": triangle("l", BLUE, 16, 16, 10),
    "Next": triangle("r", BLUE, 16, 16, 10),
    "FirstPlan": plan_bar(2, 24, 28, 6) + rect(5, 3, 4, 17, GREEN, 1) + triangle("l", GREEN, 18, 11.5, 8),
    "LastPlan": plan_bar(2, 24, 28, 6) + triangle("l", GREEN, 16, 11.5, 9),
    "NextPlan": plan_bar(2, 24, 28, 6) + triangle("r", GREEN, 16, 11.5, 9),
    "GoSession": stopwatch() + play_badge(colour=BLUE),
    "LinkActive": chain(ORANGE),
    "LockSession": lock_icon(stopwatch(13, 16, 10), True),
    "LockTaskDay": lock_icon(day_page() + task_small(2, 2), True),
    "LockTaskAll": lock_icon(all_pages() + task_small(2, 2), True),
    "LockDay": lock_icon(day_page(), True),
    "LockAll": lock_icon(all_pages(), True),
    "UnlockTaskDay": lock_icon(day_page() + task_small(2, 2), False),
    "UnlockTaskAll": lock_icon(all_pages() + task_small(2, 2), False),
    "UnlockDay": lock_icon(day_page(), False),
    "UnlockAll": lock_icon(all_pages(), False),
    "Month": month_sheet(),
    "MovePlanUp": plan_bar(2, 22, 20, 7) + arrow("u", BLUE, 23, 13, 16, 4.5),
    "MovePlanDown": plan_bar(2, 3, 20, 7) + arrow("d", BLUE, 23, 19, 16, 4.5),
    "NewChild": rect(2, 3, 14, 9, BLUE, 2) + line([(7, 12), (7, 21), (12, 21)], GREY, 2.5) + rect(12, 17, 10, 8, LBLUE, 2) + plus_badge(),
    "NewSibling": rect(2, 3, 16, 8, BLUE, 2) + rect(2, 14, 16, 8, LBLUE, 2) + plus_badge(),
    "Paste": clipboard("".join(line([(11, 14 + 4 * i), (21, 14 + 4 * i)], MGREY, 2) for i in range(3))),
    "PasteAs": clipboard("".join(line([(11, 14 + 4 * i), (21, 14 + 4 * i)], MGREY, 2) for i in range(3)))
    + circle(24, 24, 7.5, BLUE) + circle(20.5, 24, 1.5, WHITE) + circle(24, 24, 1.5, WHITE) + circle(27.5, 24, 1.5, WHITE),
    "Plan": calendar(head=GREEN, body=rect(7, 15, 18, 6, GREEN, 1.5) + rect(7, 23, 10, 3, LGREEN, 1)),
    "PlanMenu": calendar(x=2, y=4, w=22, h=24, head=GREEN, body=rect(5, 15, 16, 6, GREEN, 1.5)) + poly([(22, 24), (31, 24), (26.5, 30)], GREY),
    "Postpone": clock(14, 16, 11) + arrow("r", GREEN, 25, 27, 10, 3.5),
    "PostponeDay": calendar(x=2, y=4, w=20, h=24, head=BLUE, body=text(12, 24.5, 12, GREY, "1")) + triangle("r", GREEN, 26, 20, 6),
    "Redo": curved_arrow(True),
    "Undo": curved_arrow(False),
    "Refresh": f'<path d="M26,16 A10,10 0 1 1 20,6.8" fill="none" stroke="{GREEN}" stroke-width="4.5" stroke-linecap="round"/>'
    + poly([(15, 2), (26, 5), (19, 13)], GREEN),
    "SortApplication": rect(3, 4, 6, 6, BLUE, 1) + rect(3, 13, 6, 6, RED, 1) + rect(3, 22, 6, 6, PURPLE, 1)
    + "".join(line([(13, 7 + 9 * i), (28, 7 + 9 * i)], GREY, 3) for i in range(3)),
    "SortTime": clock(9, 9, 7, sw=2.2) + "".join(line([(4, 20 + 6 * i), (28, 20 + 6 * i)], GREY, 3) for i in range(2))
    + line([(19, 6), (28, 6)], GREY, 3) + line([(19, 12), (28, 12)], GREY, 3),
    "StartSession": stopwatch() + play_badge(),
    "StopSession": stopwatch() + stop_badge(),
    "Summary": pie(),
    "TimePredicted": clock(wedge=(LBLUE, True)),
    "TimeSpent": clock(wedge=(MGREY, False)),
    "TodoComplete": checkbox(tick=True),
    "Tree": tree_glyph(),
    "Week": week_sheet(),
}

# --- The planner's 16-pixel pictures (16-unit grid) ------------------------------------


def box16(edge, inner=""):
    return rect(1.5, 1.5, 13, 13, WHITE, 2, edge, 2) + inner


def tick16(colour=GREEN):
    return line([(4, 8), (7, 11), (12.5, 4.5)], colour, 2.4)


def hourglass16(colour):
    return poly([(5, 4.5), (11, 4.5), (8, 8)], colour) + poly([(8, 8), (11, 11.5), (5, 11.5)], colour)


def cal16(head, inner=""):
    out = rect(1, 2.5, 14, 12.5, WHITE, 1.5, GREY, 1.2) + rect(1, 2.5, 14, 4, head, 1.5)
    return out + inner


def clock16(wedge=None, dashed=False, face=WHITE, edge=BLUE):
    out = circle(8, 8, 6.5, face, edge, 1.8)
    if wedge:
        dash = f' stroke="{BLUE}" stroke-width="0.8" stroke-dasharray="1.4 1"' if dashed else ""
        out += f'<path d="M8,8 L8,2.4 A5.6,5.6 0 0 1 13.6,8 Z" fill="{wedge}"{dash}/>'
    return out + line([(8, 4.5), (8, 8), (10.5, 9.5)], GREY, 1.6)


def gauge16(colour, symbol):
    return circle(8, 8, 7, colour) + symbol


PLANNER_16 = {
    "Journal": rect(2.5, 1, 11, 14, BLUE, 1.5) + rect(5, 2.5, 7, 11, WHITE, 0.5)
    + line([(6.5, 5.5), (10.5, 5.5)], BLUE, 1.3) + line([(6.5, 8.5), (10.5, 8.5)], BLUE, 1.3),
    "Person": circle(8, 4.5, 3.5, BLUE) + '<path d="M1.5,15.5 C1.5,8.5 14.5,8.5 14.5,15.5 Z" fill="%s"/>' % BLUE,
    "Address": '<path d="M8,15.5 C6,12 2.5,9.5 2.5,6 A5.5,5.5 0 0 1 13.5,6 C13.5,9.5 10,12 8,15.5 Z" fill="%s"/>' % ORANGE
    + circle(8, 6, 2.2, WHITE),
    "Todo": box16(BLUE),
    "TodoPending": box16(BLUE, hourglass16(MGREY)),
    "TodoComplete": box16(BLUE, tick16()),
    "TodoOther": box16(PURPLE),
    "TodoOtherPending": box16(PURPLE, hourglass16(MGREY)),
    "TodoOtherComplete": box16(PURPLE, tick16()),
    "Appointment": cal16(RED, rect(6, 9, 4, 3.5, RED, 0.5)),
    "AppointComplete": cal16(RED, tick16()),
    "AppointOther": cal16(PURPLE, rect(6, 9, 4, 3.5, PURPLE, 0.5)),
    "AppointOtherComplete": cal16(PURPLE, tick16()),
    "TimeAvail": clock16(face=LGREEN, edge=GREEN),
    "TimeSpent": clock16(MGREY),
    "TimePlanned": clock16(GREEN),
    "TimePredicted": clock16(LBLUE, dashed=True),
    "DoPlanning": rect(1, 10, 10, 5, GREEN, 1) + f'<g transform="rotate(45 10 6)">{rect(8, 0, 4, 10, BLUE, 0.5)}'
    f'{poly([(8, 10), (12, 10), (10, 13)], GREY)}</g>',
    "Calculate": rect(2.5, 0.5, 11, 15, GREY, 1.5) + rect(4, 2, 8, 3.5, LGREEN, 0.5) + grid(4, 7, 3, 3, 2.8, WHITE, 2),
    "Tick": line([(2.5, 8.5), (6.5, 12.5), (13.5, 3.5)], GREEN, 3),
    "Empty": "",
    "BaselineGood": gauge16(GREEN, line([(4.5, 8), (7, 10.5), (11.5, 5.5)], WHITE, 2)),
    "BaselineMarg": gauge16(YELLOW, rect(7, 3.5, 2, 6, GREY, 1) + circle(8, 11.8, 1.2, GREY)),
    "BaselinePoor": gauge16(RED, line([(5, 5), (11, 11)], WHITE, 2) + line([(11, 5), (5, 11)], WHITE, 2)),
    "BaselineProg": gauge16(LBLUE, '<path d="M8,8 L8,1 A7,7 0 0 1 15,8 Z" fill="%s"/>' % BLUE)
    + circle(8, 8, 7, "none", BLUE, 1),
    "Calendar": cal16(BLUE, grid(3, 8.5, 4, 2, 2.7, BLUE, 1.8)),
}

# --- Large pictures: drawn on the 32-unit grid and rendered larger ---------------------

LOGO_PROJECT = rect(1, 1, 30, 30, BLUE, 6) + rect(6, 8, 12, 4, WHITE, 1.5) + rect(11, 14.5, 14, 4, WHITE, 1.5) \
    + rect(8, 21, 10, 4, WHITE, 1.5) + line([(20, 24), (22.5, 26.5), (27, 21)], YELLOW, 2.4)
LOGO_DIARY = rect(1, 1, 30, 30, RED, 6) + rect(8, 6, 16, 21, WHITE, 1.5) + rect(8, 6, 4, 21, LRED, 1.5) \
    + "".join(line([(15, 11 + 5 * i), (21, 11 + 5 * i)], RED, 2) for i in range(3))
CALENDAR_LARGE = calendar(head=RED, body=grid(6, 13.5, 5, 4, 4.2, BLUE, 2.8))

LARGE = {
    "128/Calendar": (128, CALENDAR_LARGE),
    "128/OmvariDiary": (128, LOGO_DIARY),
    "128/OmvariProject": (128, LOGO_PROJECT),
    "original/OmvariDiary": (256, LOGO_DIARY),
    "original/OmvariProject": (256, LOGO_PROJECT),
}

# --- The toolkit's pictures -------------------------------------------------------------

TOOLKIT_32 = {
    "Group": person(cx=9, top=6, scale=0.7, colour=LBLUE) + person(cx=23, top=6, scale=0.7, colour=LBLUE)
    + person(cx=16, top=4, scale=0.95),
    "Person": person(),
    "Menu": "".join(line([(5, 8 + 8 * i), (27, 8 + 8 * i)], GREY, 4) for i in range(3)),
    "Settings": gear(),
    "Link": chain(BLUE),
    "Import": line([(4, 20), (4, 28), (28, 28), (28, 20)], GREY, 3.5) + arrow("d", BLUE, 16, 12, 20, 4.5),
    "Next": chevron("r", BLUE),
    "Previous": chevron("l", BLUE),
    "Expand": line([(4, 11), (4, 4), (11, 4)], BLUE, 3.5) + line([(21, 4), (28, 4), (28, 11)], BLUE, 3.5)
    + line([(4, 21), (4, 28), (11, 28)], BLUE, 3.5) + line([(21, 28), (28, 28), (28, 21)], BLUE, 3.5)
    + line([(5, 5), (12, 12)], BLUE, 3) + line([(27, 27), (20, 20)], BLUE, 3)
    + line([(27, 5), (20, 12)], BLUE, 3) + line([(5, 27), (12, 20)], BLUE, 3),
    "Clock": clock(),
    # The tick column of the toolkit's lists: ticks for several choices, a
    # round mark for one.
    "CheckOn": checkbox(tick=True),
    "CheckOff": checkbox(),
    "SelectOn": circle(16, 16, 11, WHITE, BLUE, 3) + circle(16, 16, 5.5, GREEN),
    "SelectOff": circle(16, 16, 11, WHITE, BLUE, 3),
}

TOOLKIT_16 = {
    "Help": circle(8, 8, 7, BLUE) + text(8, 12.5, 12, WHITE, "?"),
    "Forward": line([(2, 8), (13, 8)], BLUE, 2.6) + line([(8.5, 3.5), (13, 8), (8.5, 12.5)], BLUE, 2.6),
}


def render(folder, name, size, body, grid_size):
    svg_dir = os.path.join(folder, "svg", os.path.dirname(name))
    png_dir = os.path.join(folder, os.path.dirname(name))
    os.makedirs(svg_dir, exist_ok=True)
    os.makedirs(png_dir, exist_ok=True)
    base = os.path.basename(name)
    svg_path = os.path.join(svg_dir, base + ".svg")
    # A margin all round, so that no round stroke end or arrow tip is cut by the edge.
    inset = INSET[grid_size]
    half = grid_size / 2
    body = f'<g transform="translate({half} {half}) scale({inset}) translate({-half} {-half})">{body}</g>'
    content = body if grid_size == size else scaled(size / grid_size, body)
    with open(svg_path, "w", encoding="utf-8") as out:
        out.write(svg(size, content))
    subprocess.run(
        ["rsvg-convert", "-w", str(size), "-h", str(size), "-o", os.path.join(png_dir, base + ".png"), svg_path],
        check=True,
    )


def main():
    for name, body in PLANNER_32.items():
        render(PLANNER, "32/" + name, 32, body, 32)
    for name, body in PLANNER_16.items():
        render(PLANNER, "16/" + name, 16, body, 16)
    for name, (size, body) in LARGE.items():
        render(PLANNER, name, size, body, 32)
    for name, body in TOOLKIT_32.items():
        render(TOOLKIT, "32/" + name, 32, body, 32)
    for name, body in TOOLKIT_16.items():
        render(TOOLKIT, "16/" + name, 16, body, 16)


if __name__ == "__main__":
    main()
