// The surface base and the NURBS surface's kind chain.
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>

KvGeSurface::~KvGeSurface() = default;

bool KvGeSurface::isKindOf(std::int32_t kind) const { return kind == type() || kind == KvGe::kEntity3d; }

bool KvGeNurbSurface::isKindOf(std::int32_t kind) const { return KvGeSurface::isKindOf(kind); }
