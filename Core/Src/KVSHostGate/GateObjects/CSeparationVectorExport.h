// CSeparationVectorExport: the sink the outside raster vectorizer reports the items of an image to. Lines,
// arcs, circles and texts become platform geometry items appended to the caller's list; every other
// report is accepted and dropped.
//
// Implementation notes: one sink per vectorizing call, holding only the list (not owned; null makes every
// item report a no-op answering 0). Coordinates go in as reported, in the XY plane; no host entity is made.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Modules/PixlineGate.h>

class CSeparationVectorExport final : public ISeparationVectorExport {
 public:
  explicit CSeparationVectorExport(kvsGeomEntArray* list) : m_pList(list) {}
  ~CSeparationVectorExport() = default;

  // 0, 1: no reference count; both answer 1.
  int addRef() override { return 1; }
  int release() override { return 1; }
  // 2: this sink for the identity of either interface; 0 (out untouched) for any other.
  int queryType(const std::type_info& type, void** out) override;
  int exportItem3() override { return 1; }
  int exportItem4() override { return 1; }
  int exportItem5() override { return 1; }
  // 6: a line item (kind 256); line weight width / 100 truncated toward zero, colour as given.
  int exportLine(const double* start, const double* end, double width, int reserved1, int reserved2,
                 int colour) override;
  // 8: an arc item (kind 512) with angles from the centre to start and end, each in 0..2π.
  int exportArc(const double* centre, double radius, const double* start, const double* end, double width,
                int reserved1, int reserved2, int colour) override;
  // 9: a full circle as an arc item (kind 512).
  int exportCircle(const double* centre, double radius, double width, int reserved1, int reserved2,
                   int colour) override;
  int exportItem10() override { return 1; }
  // 12: a text item (kind 0x2000000): the narrow text through the ANSI code page, direction from angle,
  // no style, height 0, oblique and width factor from the style.
  int exportText(const double* point, double reserved0, double angle, const char* text, int reserved1,
                 int reserved2, int colour) override;
  int exportItem13() override { return 1; }
  int exportItem14() override { return 1; }
  int exportItem15() override { return 1; }
  int exportItem16() override { return 1; }

 private:
  // Appends the item with the width's line weight and the colour; 0 without a list.
  int append(KvsEntityGeometry& item, double width, int colour);

  kvsGeomEntArray* m_pList;
};

// The line weight of a reported width: width / 100, truncated toward zero and saturated (NaN gives 0).
std::int32_t KvVectorWidthToLineWeight(double width);
