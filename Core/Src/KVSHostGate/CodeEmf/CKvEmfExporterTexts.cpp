// The metafile exporter's texts: TrueType styles as GDI text, font-file (SHX) styles as outlines from the
// platform's text outline service in the module "KvTyp.dll".
#include "CodeEmf/CKvEmfExporter.h"
#include "CodeEmf/EmfSelection.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/RealToInt.h"

#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypShx.h>

#include <Host/AcDbText.h>
#include <Host/AcGiTextStyle.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr const WCHAR* kOutlineModule = u"KvTyp.dll";
constexpr std::size_t kLongestDefaultFace = 50;
constexpr int kFontPathLength = 1024;
// Outline curves are sampled no farther than this from the curve, in metafile units: twice the
// global equal-point tolerance, but not below half a logical unit, the metafile's own resolution
// (finer steps only repeat the same rounded points, by the million for a large text).
constexpr double kHalfLogicalUnit = 0.5;
// The most steps one outline curve is sampled in.
constexpr int kMostOutlineSteps = kvsPline3d::kMaxSamplePoints;

KvGePoint3d Scaled(const AcGePoint3d& p, const AcGeVector3d& offset, double s) {
  return KvGePoint3d((p.x + offset.x) * s, (p.y + offset.y) * s, (p.z + offset.z) * s);
}

int Logical(double value) { return KvRealToInt32(value + 0.5); }

double OutlineDeviation() { return std::max(2.0 * KvGeContext::gTol.equalPoint(), kHalfLogicalUnit); }

// Points of an outline's elliptical arc or polyline over its parameter interval, each chord no farther
// than the deviation from the curve: an arc at equal parameter steps (its chords lie within the major
// radius times 1 - cos(step / 2)), a polyline through its own sampler, which keeps its vertices.
std::vector<KvGePoint3d> OutlineSamples(const KvsEntityGeometry& item, double deviation) {
  std::vector<KvGePoint3d> samples;
  if (item.geometryType() == KvsEntityGeometry::kPolyline) {
    const kvsPline3d& polyline = item.polyline();
    KvGeInterval interval;
    polyline.getInterval(interval);
    KvsArray<KvGePoint3d> points;
    KvsArray<double> params;
    if (polyline.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, points, params))
      for (int i = 0; i < points.GetSize(); ++i) samples.push_back(points[i]);
    return samples;
  }
  const KvGeEllipArc3d& arc = item.elliparc();
  const double radius = std::max(std::fabs(arc.majorRadius()), std::fabs(arc.minorRadius()));
  const double sweep = std::fabs(arc.endAng() - arc.startAng());
  if (!std::isfinite(radius) || !std::isfinite(sweep)) return samples;
  int steps = 1;
  if (radius > deviation) {
    const double step = 2.0 * std::acos(1.0 - deviation / radius);
    steps = static_cast<int>(std::min<double>(kMostOutlineSteps, std::max(1.0, std::ceil(sweep / step))));
  }
  arc.samplePoints(steps, samples);
  return samples;
}

// The folder (with its separator) of a loaded module's file; empty when it has none.
std::u16string ModuleFolder(HMODULE module) {
  WCHAR path[kFontPathLength] = {};
  if (!module || GetModuleFileNameW(module, path, kFontPathLength) == 0) return {};
  const std::u16string file(path);
  const std::size_t slash = file.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

}  // namespace

HRESULT GetShxTextGeometry(HMODULE folderModule, kvsGeomEntArray& geometry, const kvsText& text, bool vertical,
                           bool backward, bool upsideDown) {
  // Only the module table: the loaded module, else the module by absolute path from a known folder.
  HMODULE module = GetModuleHandleW(kOutlineModule);
  HMODULE loaded = nullptr;
  if (!module) {
    const std::u16string folder = ModuleFolder(folderModule ? folderModule : GetModuleHandleW(u"KvxCtl.dll"));
    if (folder.empty()) return E_FAIL;
    loaded = module = LoadLibraryW((folder + kOutlineModule).c_str());
    if (!module) return E_FAIL;
  }
  const auto outlines = reinterpret_cast<KvGetShxTextGeometryProc>(
      reinterpret_cast<void*>(GetProcAddress(module, KVS_SHX_TEXT_GEOMETRY_EXPORT)));
  const HRESULT hr = outlines ? outlines(&geometry, &text, vertical, backward, upsideDown) : E_FAIL;
  if (loaded) FreeLibrary(loaded);
  return hr;
}

void CKvEmfExporter::DrawText(const AcDbText* text) {
  SetPenFromEntity(text);
  AcGiTextStyle style;
  if (fromAcDbTextStyle(style, text->textStyle()) != Acad::eOk) return;
  style.loadStyleRec(text->database());
  const ACHAR* typeface = nullptr;
  bool bold = false, italic = false;
  int charset = 0, pitchAndFamily = 0;
  const bool described = style.font(typeface, bold, italic, charset, pitchAndFamily) == Acad::eOk;
  const std::u16string file = style.fileName() ? style.fileName() : u"";
  std::u16string upper = file;
  CharUpperW(upper.data());

  // The search keeps the name's own case: file systems may tell cases apart.
  if (upper.find(u".SHX") != std::u16string::npos) {
    ACHAR found[kFontPathLength] = {};
    if (acdbHostApplicationServices()->findFile(found, kFontPathLength, file.c_str(), text->database(),
                                                AcDbHostApplicationServices::kCompiledShapeFile) == Acad::eOk) {
      DrawShxText(text, style);
      return;
    }
  }
  if (described) DrawGdiText(text, typeface ? typeface : u"", bold);
}

void CKvEmfExporter::DrawGdiText(const AcDbText* text, const char16_t* typeface, bool bold) {
  const POINT at = Trunc(text->position());
  const int previousMode = SetBkMode(m_hDC, TRANSPARENT);
  KvsStringW raw = gpKvStyleManager ? gpKvStyleManager->GetRtfRawW(text->textStringConst())
                                    : KvsStringW(text->textStringConst());
  const double oblique = text->oblique();
  int weight = bold ? 700 : 100;
  if (oblique > 0.0) weight += 200;
  std::u16string face = typeface;
  if (face.empty()) {
    if (gpKvStyleManager) face = gpKvStyleManager->GetStandardStyleName().GetString();
    if (face.size() > kLongestDefaultFace) face.resize(kLongestDefaultFace);
    weight = 400;
  }
  SetTextColor(m_hDC, m_penColor);
  SetTextAlign(m_hDC, TA_BASELINE);
  const double h = text->height(), s = m_dScale, wf = text->widthFactor();
  const double rotation = text->rotation() * kDegreesPerRadian;
  HFONT font = CreateFontW(KvRealToInt32(h * s * 1.7), KvRealToInt32(h / 5.8 * 3 * s * ((1 - wf) / 5 + wf)),
                           KvRealToInt32((360.0 - rotation) * 10), 0, weight, oblique > 0.0, FALSE, FALSE, 1, 4, 0,
                           0, 0, face.c_str());
  {
    EmfSelection selected(m_hDC, font);
    TextOutW(m_hDC, at.x, at.y, raw.GetString(), raw.GetLength());
  }
  SetBkMode(m_hDC, previousMode);
}

void CKvEmfExporter::DrawShxText(const AcDbText* text, const AcGiTextStyle& style) {
  const double s = m_dScale;
  kvsText outline;
  outline.setHeight(text->height() * s);
  outline.setOblique(text->oblique());
  outline.setPosition(Scaled(text->position(), m_vOffset, s));
  outline.setWidthFactor(text->widthFactor());
  outline.setStyleName(KvsStringW(style.styleName()));
  outline.setDirection(KvGeVector3d(std::cos(text->rotation()), std::sin(text->rotation()), 0.0));
  KvsEntityGeometry converted;
  if (SUCCEEDED(CEntCvt::GetEntityGeometry(converted, text)) &&
      converted.geometryType() == KvsEntityGeometry::kText) {
    const kvsText& source = converted.text();
    outline.setHorzMode(source.horzMode());
    outline.setVertMode(source.vertMode());
    const KvGePoint3d& p = source.position();
    outline.setPosition(Scaled(AcGePoint3d(p.x, p.y, p.z), m_vOffset, s));
  } else {
    outline.setHorzMode(0);
    outline.setVertMode(2);
  }
  outline.setText(KvsStringW(text->textStringConst()));

  kvsGeomEntArray geometry;
  if (FAILED(GetShxTextGeometry(nullptr, geometry, outline, style.isVertical(), style.isBackward(),
                                style.isUpsideDown())))
    return;
  EmfSelection pen(m_hDC, MakeEntityPen());
  const double deviation = OutlineDeviation();
  for (int i = 0; i < geometry.GetSize(); ++i) {
    const KvsEntityGeometry& item = geometry[i];
    switch (item.geometryType()) {
      case KvsEntityGeometry::kLine: {
        const KvGeLineSeg3d& line = item.line();
        MoveToEx(m_hDC, Logical(line.startPoint().x), Logical(line.startPoint().y), nullptr);
        LineTo(m_hDC, Logical(line.endPoint().x), Logical(line.endPoint().y));
        break;
      }
      case KvsEntityGeometry::kCircArc: {
        // GDI turns clockwise with y upwards: a counter-clockwise arc is drawn from its end.
        const KvGeCircArc3d& arc = item.circarc();
        const KvGePoint3d c = arc.center();
        const KvGePoint3d start = arc.normal().z > 0.0 ? arc.endPoint() : arc.startPoint();
        double sweep = arc.endAng() - arc.startAng();
        if (sweep < 0.0) sweep += kTwoPi;
        const double startAngle = -std::atan2(start.y - c.y, start.x - c.x) * kDegreesPerRadian;
        MoveToEx(m_hDC, Logical(start.x), Logical(start.y), nullptr);
        AngleArc(m_hDC, Logical(c.x), Logical(c.y), static_cast<DWORD>(std::max(0, KvRealToInt32(arc.radius()))),
                 static_cast<FLOAT>(startAngle), static_cast<FLOAT>(sweep * kDegreesPerRadian));
        break;
      }
      case KvsEntityGeometry::kEllipArc:
      case KvsEntityGeometry::kPolyline: {
        const std::vector<KvGePoint3d> samples = OutlineSamples(item, deviation);
        for (std::size_t k = 0; k < samples.size(); ++k) {
          if (k == 0)
            MoveToEx(m_hDC, Logical(samples[k].x), Logical(samples[k].y), nullptr);
          else
            LineTo(m_hDC, Logical(samples[k].x), Logical(samples[k].y));
        }
        break;
      }
      default:
        break;
    }
  }
}
