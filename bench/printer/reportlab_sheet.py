#!/usr/bin/env python3
"""The unit sheet of N rows drawn with reportlab: the same rules, title, footer and rows at the
same twips on A4. Prints the seconds the drawing and writing took, start-up left out."""
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

rows, out = int(sys.argv[1]), sys.argv[2]
start = time.perf_counter()
corner = 18.0  # a quarter inch, in points
width, height = A4


def at(x, y):  # twips from the printable corner, left scale -800, to PDF points
    return corner + (x + 800) / 20.0, height - corner - y / 20.0


c = canvas.Canvas(out, pagesize=A4)


def rule(top, count):
    c.setLineWidth(0.05)
    for k in range(count):
        x1, y1 = at(0, top + k)
        x2, _ = at(10000, top + k)
        c.line(x1, y1, x2, y1)


def footer():
    rule(15200, 16)
    c.setFont("Helvetica-Oblique", 8)
    x, y = at(7000, 15400)
    c.drawString(x, y - 8, "Report from Zenvolta Lumitax v. 3.0")
    c.setFont("Helvetica", 10)


rule(1300, 26)
c.setFont("Helvetica-Bold", 18)
x, y = at(3000, 800)
c.drawString(x, y - 18, "PC Information")
footer()
y_row = 2000
for i in range(rows):
    if y_row > 14500:
        c.showPage()
        footer()
        y_row = 800
    x, y = at(0, y_row)
    c.drawString(x, y - 10, "Label %d :" % (i + 1))
    x, y = at(2800, y_row)
    c.drawString(x, y - 10, "Value of row %d" % (i + 1))
    y_row += 300
c.save()
print("%.9f" % (time.perf_counter() - start))
