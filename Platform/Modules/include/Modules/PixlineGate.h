// The raster vectorizer module's interface: the sink it reports the items of an image to, and its export.
//
// Implementation notes: the table's order is the module's; every report answers 1 when accepted and 0
// when not. Points are two doubles (x, y). Slots 3, 4, 5, 10 and 13 to 16 report items the module's
// callers may drop; slots 7, 11 and 17 have bodies that answer 0.
#pragma once

#include <typeinfo>

class AcDbObjectId;

class IQXUnknown {
 public:
  // 0, 1
  virtual int addRef() = 0;
  virtual int release() = 0;
  // 2: the part of that run-time type (this interface's typeid or a derived one's) into *out; 1 when
  // given, 0 (out untouched) otherwise.
  virtual int queryType(const std::type_info& type, void** out) = 0;

 protected:
  ~IQXUnknown() = default;
};

class ISeparationVectorExport : public IQXUnknown {
 public:
  // 3, 4, 5
  virtual int exportItem3() = 0;
  virtual int exportItem4() = 0;
  virtual int exportItem5() = 0;
  // 6: a line of the width (reserved arguments unread) and colour.
  virtual int exportLine(const double* start, const double* end, double width, int reserved1, int reserved2,
                         int colour) = 0;
  // 7
  virtual int exportBody7() { return 0; }
  // 8: an arc about centre from start to end, counter-clockwise.
  virtual int exportArc(const double* centre, double radius, const double* start, const double* end, double width,
                        int reserved1, int reserved2, int colour) = 0;
  // 9
  virtual int exportCircle(const double* centre, double radius, double width, int reserved1, int reserved2,
                           int colour) = 0;
  // 10
  virtual int exportItem10() = 0;
  // 11
  virtual int exportBody11() { return 0; }
  // 12: a text (narrow, zero-terminated) at point, turned by angle (radians).
  virtual int exportText(const double* point, double reserved0, double angle, const char* text, int reserved1,
                         int reserved2, int colour) = 0;
  // 13 to 16
  virtual int exportItem13() = 0;
  virtual int exportItem14() = 0;
  virtual int exportItem15() = 0;
  virtual int exportItem16() = 0;
  // 17
  virtual int exportBody17() { return 0; }

 protected:
  ~ISeparationVectorExport() = default;
};

// The module's export "RunVectorizer": vectorizes the host image of the id, reporting to sink; options is
// the option text. Nonzero on success.
using RunVectorizerFunction = int (*)(const AcDbObjectId& image, ISeparationVectorExport* sink, const char* options);
