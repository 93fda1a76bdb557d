#!/usr/bin/env python3
"""Writes samples/hill.xyz: a small survey of a hill crossed by a road.

Layout 11 (the program's default XYZ format): one field per line, x, y and z
of each point in turn, lines ending in LF (the reader also takes CR and CR LF). x is the northing, y the easting
(metres, UTM-like). The road's edges follow as two POLY blocks of point
numbers; they become break lines.
"""
import math
import os
import random

random.seed(7)
X0, Y0 = 5123400.0, 612300.0
N = 12          # points per side
STEP = 10.0     # metres

def elevation(x, y):
    dx, dy = x - 55.0, y - 55.0
    hill = 212.0 + 18.0 * math.exp(-(dx * dx + dy * dy) / 1800.0)
    return hill + 0.04 * x

points = []
for i in range(N):
    for j in range(N):
        x = i * STEP + random.uniform(-1.5, 1.5)
        y = j * STEP + random.uniform(-1.5, 1.5)
        points.append((X0 + x, Y0 + y, elevation(x, y)))

# The road runs east along row 4 and row 5 of the grid (points numbered from 1).
left = [4 * N + j + 1 for j in range(N)]
right = [5 * N + j + 1 for j in range(N)]
# The road is levelled: both edges at the mean elevation of their row.
for row in (left, right):
    z = sum(points[p - 1][2] for p in row) / len(row)
    for p in row:
        x, y, _ = points[p - 1]
        points[p - 1] = (x, y, z)

lines = ["! Kelvo C sample survey: a hill crossed by a road"]
for x, y, z in points:
    lines += ["%.3f" % x, "%.3f" % y, "%.3f" % z]
for row in (left, right):
    lines.append("POLY")
    lines.append(str(len(row)))
    lines += [str(p) for p in row]

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hill.xyz")
with open(out, "w", newline="") as f:
    f.write("\n".join(lines) + "\n")
