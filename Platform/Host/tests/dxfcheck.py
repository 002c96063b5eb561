"""Opens a DXF file written by the host stand-in with ezdxf and audits it, checks what every such file
must hold, and prints what the calling test compares, one fact a line.

Usage: /usr/bin/python3 dxfcheck.py FILE

Exit 0 when ezdxf read the file, its audit found nothing and every check passed; 1 otherwise (each
failure on a line "FAIL ..."); 2 when ezdxf cannot be imported.

Checks: $ACADVER is AC1032; every handle is unique and below $HANDSEED; every owner handle (330) names a
record of the file, and only the TABLE heads and the root dictionary have the owner 0; ezdxf logs no
warning while reading. Lines printed (numbers as %.12g):
  header $ACADVER <value>
  class <dxf name> <class name> <application> <proxy flags> <instances> <is entity>
  layer <name>
  entity <type> layer=<name> <key values>   (model space, in file order)
  plain MTEXT <text>                         (after a model space MTEXT's entity line: its plain_text())
  xdata <type> <application> <1004 chunks joined, hex>
  xitems <type> <application> <code>=<value> ...
                                             (after each xdata line: the application's items after its
                                              name in order, texts as JSON strings)
  dictionary <key> <type>                    (the root dictionary's entries)
  xrecord <key> <code>=<value> ...
  dimension <type> dimtype=<70> <name>=<point> ...
                                             (model space dimensions: their defining points as ezdxf
                                              names them, those it holds)
  dimtext <type> <text>                      (after each dimension line: its text, group 1)
  block <name> <entity type> ...             (each anonymous dimension block "*D...", types sorted)
  blockentity <name> <type> <key values>     (after a dimension block's line: each of its entities,
                                              in file order)
  redraworder <handle> ...                   (the model space's entities in draw order: ezdxf's
                                              reorder.ascending over the space's redraw order)
  viewport <layout> center=<10> width=<40> height=<41> view_center=<12> view_height=<45> status=<90>
           clip=<340 handle or ->               (the viewports of each paper layout, in file order; the
                                              layout's own viewport, id 1, left out)
  storage <type> <marker>|<marker>... <code>=<value> ...
                                             (model space entities ezdxf keeps as tag storage: the
                                              subclass markers after AcDbEntity and their other tags,
                                              strings as JSON strings, reals as %.12g; then the
                                              objects ezdxf keeps so: their markers and tags after
                                              the object's base groups)
Texts are printed with their caret escapes decoded ("^J" a line feed, "^ " a caret), as JSON strings,
so control characters show as escapes.
"""
import json
import logging
import sys


def num(value):
    return "%.12g" % value


def point(value):
    return "(" + ",".join(num(c) for c in value) + ")"


def text(value):
    return json.dumps(value, ensure_ascii=False)


def value_text(value):
    return value.hex().upper() if isinstance(value, bytes) else str(value)


def item_text(value):
    """An xdata item's value: texts as JSON strings, reals as %.12g, points in parentheses, chunks in hex."""
    if isinstance(value, str):
        return text(value)
    if isinstance(value, float):
        return num(value)
    if isinstance(value, (tuple, list)) or hasattr(value, "x"):
        return point(value)
    return value_text(value)


def raw_pairs(path):
    """The file's (code, value) pairs as written."""
    with open(path, encoding="utf-8") as stream:
        lines = stream.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def check_handles(path, failures):
    pairs = raw_pairs(path)
    seed = None
    for i, (code, value) in enumerate(pairs):
        if code == 9 and value == "$HANDSEED":
            seed = int(pairs[i + 1][1], 16)
    handles, owners = set(), []
    record = None
    handled = False  # the record's own handle was met (a draw-order table's sort handles are 5s too)
    dictionaries = 0  # the first dictionary is the root, which alone among the objects has no owner
    for code, value in pairs:
        if code == 0:
            record = value
            handled = False
            if record == "DICTIONARY":
                dictionaries += 1
        elif code in (5, 105) and not handled and record not in ("SECTION", "ENDSEC", "EOF", None):
            handled = True
            if value in handles:
                failures.append("handle %s repeated" % value)
            handles.add(value)
            if seed is None or int(value, 16) >= seed:
                failures.append("handle %s not below $HANDSEED" % value)
        elif code == 330 and value != "0":
            owners.append(value)
        elif code == 330 and record != "TABLE" and not (record == "DICTIONARY" and dictionaries == 1):
            failures.append("owner 0 of a %s" % record)
    for owner in owners:
        if owner not in handles:
            failures.append("owner %s missing" % owner)
    if seed is None:
        failures.append("no $HANDSEED")


def entity_values(e):
    kind = e.dxftype()
    if kind == "LINE":
        return "start=%s end=%s color=%d ltscale=%s" % (
            point(e.dxf.start), point(e.dxf.end), e.dxf.color, num(e.dxf.ltscale))
    if kind == "ARC":
        return "center=%s radius=%s angles=%s,%s" % (
            point(e.dxf.center), num(e.dxf.radius), num(e.dxf.start_angle), num(e.dxf.end_angle))
    if kind == "CIRCLE":
        return "center=%s radius=%s" % (point(e.dxf.center), num(e.dxf.radius))
    if kind in ("TEXT", "MTEXT"):
        from ezdxf.tools.text import caret_decode
        return "text=%s" % text(caret_decode(e.dxf.text if kind == "TEXT" else e.text))
    if kind == "DIMENSION":
        return "style=%s block=%s" % (text(e.dxf.dimstyle), text(e.dxf.get("geometry", "")))
    if kind == "HATCH":
        return "pattern=%s solid=%d loops=%d" % (e.dxf.pattern_name, e.dxf.solid_fill, len(e.paths))
    if kind == "WIPEOUT":
        return "vertices=%d" % len(e.boundary_path)
    if kind == "LWPOLYLINE":
        return "points=%s" % ";".join(point(p[:2]) for p in e.get_points())
    if kind == "INSERT":
        return "block=%s at=%s" % (text(e.dxf.name), point(e.dxf.insert))
    return ""


def storage_line(e, first=2):
    """The line of an entity or object ezdxf does not know and keeps as its tags; None for any other.
    The subclasses from first on are printed: an entity's after AcDbEntity, an object's after its base."""
    from ezdxf.entities import DXFTagStorage
    if not isinstance(e, DXFTagStorage):
        return None
    subclasses = e.xtags.subclasses[first:]
    markers = "|".join(sub[0].value for sub in subclasses if sub and sub[0].code == 100)
    pairs = []
    for sub in subclasses:
        for tag in sub:
            if tag.code == 100:
                continue
            if isinstance(tag.value, float):
                pairs.append("%d=%s" % (tag.code, num(tag.value)))
            elif isinstance(tag.value, str):
                pairs.append("%d=%s" % (tag.code, text(tag.value)))
            else:
                pairs.append("%d=%s" % (tag.code, tag.value))
    return ("storage %s %s %s" % (e.dxftype(), markers, " ".join(pairs))).rstrip()


def dimension_line(e):
    """The line of a dimension: its type word and defining points; None for any other entity."""
    if e.dxftype() not in ("DIMENSION", "ARC_DIMENSION"):
        return None
    names = ("defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5")
    points = " ".join("%s=%s" % (n, point(e.dxf.get(n))) for n in names if e.dxf.hasattr(n))
    return ("dimension %s dimtype=%d %s" % (e.dxftype(), e.dxf.dimtype, points)).rstrip()


def xdata_lines(e):
    if not e.xdata:
        return []
    lines = []
    for app, tags in e.xdata.data.items():
        chunks = "".join(value.hex().upper() for code, value in tags if code == 1004)
        lines.append("xdata %s %s %s" % (e.dxftype(), app, chunks))
        items = " ".join("%d=%s" % (code, item_text(value)) for code, value in tags if code != 1001)
        lines.append(("xitems %s %s %s" % (e.dxftype(), app, items)).rstrip())
    return lines


def main():
    try:
        import ezdxf
    except ImportError as error:
        print("FAIL ezdxf cannot be imported: %s" % error)
        return 2
    warnings = []

    class Collect(logging.Handler):
        def emit(self, record):
            warnings.append(record.getMessage())

    logging.getLogger("ezdxf").addHandler(Collect(logging.WARNING))
    path = sys.argv[1]
    failures = []
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # what ezdxf refuses, whatever its kind
        print("FAIL readfile: %s: %s" % (type(error).__name__, error))
        return 1
    auditor = doc.audit()
    for entry in auditor.errors:
        failures.append("audit error: %s" % entry.message)
    for entry in auditor.fixes:
        failures.append("audit fix: %s" % entry.message)
    failures.extend("ezdxf warning: %s" % w for w in warnings)
    if doc.dxfversion != "AC1032":
        failures.append("$ACADVER %s" % doc.dxfversion)
    check_handles(path, failures)

    print("header $ACADVER %s" % doc.header.get("$ACADVER"))
    for cls in doc.classes:
        d = cls.dxf
        print("class %s %s %s %d %d %d" % (d.name, d.cpp_class_name, d.app_name, d.flags,
                                         d.instance_count, d.is_an_entity))
    for layer in doc.layers:
        print("layer %s" % layer.dxf.name)
    for e in doc.modelspace():
        values = entity_values(e)
        layer = e.dxf.layer if e.dxf.is_supported("layer") else "-"
        print(("entity %s layer=%s %s" % (e.dxftype(), layer, values)).rstrip())
        if e.dxftype() == "MTEXT":
            print("plain MTEXT %s" % text(e.plain_text()))
        dimension = dimension_line(e)
        if dimension:
            print(dimension)
            from ezdxf.tools.text import caret_decode
            print("dimtext %s %s" % (e.dxftype(), text(caret_decode(e.dxf.get("text", "")))))
        storage = storage_line(e)
        if storage:
            print(storage)
    for layout in doc.layouts:
        if layout.is_modelspace:
            continue
        for e in layout:
            if e.dxftype() != "VIEWPORT" or e.dxf.get("id", 0) == 1:
                continue
            print("viewport %s center=%s width=%s height=%s view_center=%s view_height=%s status=%d clip=%s" % (
                layout.name, point(e.dxf.center), num(e.dxf.width), num(e.dxf.height),
                point(e.dxf.view_center_point), num(e.dxf.view_height), e.dxf.get("flags", 0),
                e.dxf.get("clipping_boundary_handle", "-")))
    import ezdxf.reorder
    msp = doc.modelspace()
    order = ezdxf.reorder.ascending(msp, msp.get_redraw_order())
    print(("redraworder %s" % " ".join(e.dxf.handle for e in order)).rstrip())
    for block in doc.blocks:
        if block.name.upper().startswith("*D"):
            print(("block %s %s" % (block.name, " ".join(sorted(e.dxftype() for e in block)))).rstrip())
            for e in block:
                print(("blockentity %s %s %s" % (block.name, e.dxftype(), entity_values(e))).rstrip())
    for e in doc.objects:
        storage = storage_line(e, 1)
        if storage:
            print(storage)
    for e in doc.entitydb.values():
        for line in xdata_lines(e):
            print(line)
    root = doc.rootdict
    for key, value in root.items():
        kind = value.dxftype() if hasattr(value, "dxftype") else "handle"
        print("dictionary %s %s" % (key, kind))
        if kind == "XRECORD":
            print("xrecord %s %s" % (key, " ".join("%d=%s" % (t.code, value_text(t.value)) for t in value.tags)))
    for failure in failures:
        print("FAIL %s" % failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
