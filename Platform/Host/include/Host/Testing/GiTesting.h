// Test control of the host's drawing context and snap glyph. Never included by the system's own code.
#pragma once

#include <Host/AcGi.h>

#include <vector>

namespace kvs::testing::host {

// A viewport whose pixel area of the unit square is what the test sets ((1, 1) at first), at every
// point; it keeps the points and perspective flags it was asked with.
class TestViewport : public AcGiViewport {
 public:
  void getNumPixelsInUnitSquare(const AcGePoint3d& givenWorldpt, AcGePoint2d& pixelArea,
                                bool includePerspective = true) const override {
    asked.push_back({givenWorldpt, includePerspective});
    pixelArea = area;
  }
  struct Question {
    AcGePoint3d point;
    bool perspective;
  };
  AcGePoint2d area{1.0, 1.0};
  mutable std::vector<Question> asked;
};

// A viewport draw context over one TestViewport.
class TestViewportDraw : public AcGiViewportDraw {
 public:
  AcGiViewport& viewport() const override { return m_viewport; }
  TestViewport& testViewport() { return m_viewport; }

 private:
  mutable TestViewport m_viewport;
};

// The custom osnap manager's glyph size for the rest of the test (the reset restores 7).
KVS_HOST_API void setOsnapGlyphSize(int pixels);

}  // namespace kvs::testing::host
