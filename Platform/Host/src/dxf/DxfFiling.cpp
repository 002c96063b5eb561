// The loop over a class's DXF groups.
#include "dxf/DxfFiling.h"

namespace kvs::standin::host {

Acad::ErrorStatus ReadDxfGroups(AcDbDxfFiler& filer, const std::function<Acad::ErrorStatus(const resbuf&)>& take) {
  for (;;) {
    resbuf rb{};
    const Acad::ErrorStatus read = filer.readItem(&rb);
    if (read == Acad::eEndOfFile) return Acad::eOk;
    if (read != Acad::eOk) return read;
    const Acad::ErrorStatus status = take(rb);
    // The refused group goes back to the filer, so the class that reads next meets it first.
    // Whatever the push-back answers becomes the answer of the whole loop.
    if (status == Acad::eNotApplicable) return filer.pushBackItem();
    if (status != Acad::eOk) return status;
  }
}

}  // namespace kvs::standin::host
