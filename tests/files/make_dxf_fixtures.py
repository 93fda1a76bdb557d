#!/usr/bin/env python3
"""Writes the DXF fixtures of the DXF import tests with ezdxf (Debian's
python3-ezdxf), then reads each back with ezdxf to confirm it is valid DXF.
Run with Debian's python3 from anywhere: /usr/bin/python3 make_dxf_fixtures.py

The expected tables the tests check follow from the entities below."""

import os

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures", "dxf")


def save(doc, name):
    path = os.path.join(OUT, name)
    doc.saveas(path)
    ezdxf.readfile(path)  # raises on anything ezdxf cannot read
    return path


def entities_r12():
    """Each entity the import reads, in the R12 form."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_point((5, 5, 10))
    msp.add_point((5, 5, 11))  # a second point at one place: two points
    msp.add_line((0, 0, 1), (10, 0, 2))
    # A contour line: a 2D polyline whose elevation is in its header.
    msp.add_polyline2d([(0, 20), (10, 20), (20, 25)], dxfattribs={"elevation": (0, 0, 123.5)})
    msp.add_polyline2d([(30, 0), (40, 0), (40, 10)], close=True)
    # A break line: an open 3D polyline (flags 8).
    msp.add_polyline3d([(50, 0, 1), (60, 0, 2), (60, 10, 3)])
    msp.add_polyline3d([(70, 0, 1), (80, 0, 2), (80, 10, 3)], close=True)
    msp.add_3dface([(100, 0, 5), (110, 0, 6), (100, 10, 7)])
    msp.add_3dface([(120, 0, 1), (130, 0, 1), (130, 10, 1), (120, 10, 1)])
    msp.add_text("T" * 300, dxfattribs={"insert": (0, 50)})
    msp.add_circle((0, 0), 3)  # passed over
    save(doc, "entities_r12.dxf")


def polyface_r12():
    doc = ezdxf.new("R12")
    mesh = doc.modelspace().add_polyface()
    mesh.append_faces([[(100, 100, 1), (110, 100, 1), (110, 110, 1)], [(100, 100, 1), (110, 110, 1), (100, 110, 1)]])
    save(doc, "polyface_r12.dxf")


def origin_r12():
    """Into an empty survey: a polyline from 0,0, then one from the first's end."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_polyline3d([(0, 0, 0), (1, 0, 0), (2, 0, 0)])
    msp.add_polyline3d([(2, 0, 0), (3, 0, 0), (3, 1, 0)])
    save(doc, "origin_r12.dxf")


def lwpolyline_r2000():
    """A newer drawing: its LWPOLYLINE is not read, its LINE is."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)])
    msp.add_line((0, 5), (5, 5))
    save(doc, "lwpolyline_r2000.dxf")


def empty_r12():
    save(ezdxf.new("R12"), "empty_r12.dxf")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    entities_r12()
    polyface_r12()
    origin_r12()
    lwpolyline_r2000()
    empty_r12()
