"""Writes a new drawing whose model space holds COUNT lines with ezdxf and times only its saveas.

Usage: /usr/bin/python3 ezdxflines.py COUNT OUT.dxf SECONDS

The seconds the saveas took are written to the file SECONDS (one number), so that the caller leaves the
interpreter's start, the import and the building of the document out of its time. Exit 0 once written.
"""
import sys
import time

import ezdxf


def main():
    count, out, seconds = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    doc = ezdxf.new("R2018")
    space = doc.modelspace()
    for i in range(count):
        space.add_line((0, i, 0), (20, i, 0))
    start = time.perf_counter()
    doc.saveas(out)
    took = time.perf_counter() - start
    with open(seconds, "w") as stream:
        stream.write("%.9f\n" % took)
    return 0


if __name__ == "__main__":
    sys.exit(main())
