"""Opens a picture the host stand-in painted with PIL and checks its size and some of its pixels.

Usage: /usr/bin/python3 picturecheck.py FILE WIDTH HEIGHT [X,Y=RRGGBB/TOLERANCE ...]

X and Y count pixels from the top left corner; a pixel matches when each channel of its colour is within
the tolerance of the one expected. Prints "size <width> <height>" and "pixel <x>,<y> <rrggbb>" for every
pixel asked, and a line "FAIL ..." for each check that did not hold. Exit 0 when every check held, 1
otherwise, 2 when PIL cannot be imported.
"""
import sys


def parse_pixel(text):
    place, _, colour = text.partition("=")
    colour, _, tolerance = colour.partition("/")
    x, y = (int(v) for v in place.split(","))
    value = int(colour, 16)
    return x, y, ((value >> 16) & 255, (value >> 8) & 255, value & 255), int(tolerance or "0")


def main():
    if len(sys.argv) < 4:
        print("FAIL usage: picturecheck.py FILE WIDTH HEIGHT [X,Y=RRGGBB/TOLERANCE ...]")
        return 1
    try:
        from PIL import Image
    except ImportError as error:
        print("FAIL PIL cannot be imported: %s" % error)
        return 2
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    failures = []
    try:
        image = Image.open(path)
        image.load()
    except Exception as error:  # any reason the file is not a picture
        print("FAIL cannot open %s: %s" % (path, error))
        return 1
    if image.format != "PNG":
        failures.append("format %s, not PNG" % image.format)
    print("size %d %d" % image.size)
    if image.size != (width, height):
        failures.append("size %dx%d, expected %dx%d" % (image.size + (width, height)))
    rgb = image.convert("RGB")
    for text in sys.argv[4:]:
        x, y, expected, tolerance = parse_pixel(text)
        if not (0 <= x < image.size[0] and 0 <= y < image.size[1]):
            failures.append("pixel %d,%d outside the picture" % (x, y))
            continue
        actual = rgb.getpixel((x, y))
        print("pixel %d,%d %02x%02x%02x" % ((x, y) + actual))
        if any(abs(a - e) > tolerance for a, e in zip(actual, expected)):
            failures.append("pixel %d,%d is %02x%02x%02x, expected %02x%02x%02x within %d"
                            % ((x, y) + actual + expected + (tolerance,)))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
