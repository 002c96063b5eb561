// CKvImageRef: the image vectorized by the outside vectorizer module, and the option text it is given.
#include "GateObjects/CKvImageRef.h"

#include <CKvDbEntity.h>
#include <Host/AcDbRasterImage.h>
#include <KvsDebug.h>
#include <Modules/PixlineGate.h>
#include <Windows/Kernel.h>

#include <cmath>

#include "GateObjects/CKvBlockRefSupport.h"
#include "GateObjects/CSeparationVectorExport.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

using kvs::gate::blockref::ImplementingObject;

namespace {

// A text the option text can carry between its double quotes: no double quote (it would close the value
// and let the rest pass as further options) and no control character.
bool QuotableText(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c == '"' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
  return true;
}

// Drawing units per pixel along x of the carrier's host image; 1.0 when it does not open as an image.
double PixelDivisor(const AcDbObjectId& id) {
  AcDbRasterImage* pRI = nullptr;
  if (acdbOpenObject(pRI, id, AcDb::kForRead) != Acad::eOk) return 1.0;
  const double divisor = pRI->scale().x;
  pRI->close();
  return divisor;
}

}  // namespace

bool KvBuildVectorizeOptionText(const KvVectorizeOptions& options, double divisor, KvsStringA& text) {
  const char* ocr = options.ocr ? options.ocr : "";
  const char* patterns = options.patterns ? options.patterns : "";
  if (!QuotableText(ocr) || !QuotableText(patterns)) return false;
  const bool textAreas = options.textAreas || options.textAsText;
  // A divisor that is not finite and above 0, or so small that a length it divides stops being finite
  // (an image scaled to nothing), divides by 1 as for an image that does not open: the module is never
  // handed "inf" or "nan".
  const auto dividesFinitely = [&options](double by) {
    return std::isfinite(by) && by > 0.0 && std::isfinite(options.maxWidth / by) &&
           std::isfinite(options.gapJump / by) && std::isfinite(options.smallest / by) &&
           std::isfinite(options.textHeight / by);
  };
  if (!dividesFinitely(divisor)) divisor = 1.0;
  text.Format(
      "MAXWIDTH:%f GAPJUMP:%f SMALLEST:%f LINES:%d ARCS:%d POLYLINES:0 OUTLINES:0 TEXTAREAS:%d HTEXT:%f "
      "TEXTORIENT:2 TEXTAS:%d OCR:\"%s\" USEPATTERNS:%d PATTERNS:\"%s\"",
      options.maxWidth / divisor, options.gapJump / divisor, options.smallest / divisor, options.lines ? 1 : 0,
      options.arcs ? 1 : 0, textAreas ? 1 : 0, options.textHeight / divisor, options.textAsText ? 1 : 4, ocr,
      static_cast<int>(options.usePatterns), patterns);
  return true;
}

HRESULT CKvImageRef::vectorize(kvsGeomEntArray* list, const KvVectorizeOptions* options) {
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  if (!pDbEnt) return E_FAIL;
  HMODULE module = GetModuleHandleW(u"PixlineGate.dll");
  if (!module) return E_FAIL;
  const auto run =
      reinterpret_cast<RunVectorizerFunction>(reinterpret_cast<void*>(GetProcAddress(module, "RunVectorizer")));
  if (!run) return E_FAIL;
  RETERRIF(!list || !options, E_INVALIDARG);

  const double divisor = PixelDivisor(pDbEnt.p->m_acadId);
  KvsStringA text;
  RETERRIF(!KvBuildVectorizeOptionText(*options, divisor, text), E_INVALIDARG);
  CSeparationVectorExport sink(list);
  const int answer = run(pDbEnt.p->m_acadId, &sink, text.GetString());
  return answer ? S_OK : E_FAIL;
}
