// The host's transient graphics: drawables shown on top of a document's viewports without being part of
// any drawing (previews, markers, rubber bands).
//
// Implementation notes: the stand-in keeps the live transients in add order and draws nothing by
// itself; a test draws them through kvs::testing::host::drawTransients (Host/Testing/TransientTesting.h).
// Every call goes to the journal channel "host.transient". A drawable is identified by its address:
// the caller keeps it alive while it is a transient.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGiDrawable.h>

// How a transient is drawn. The stand-in keeps the value and reads none; 4 is drawn directly, on top of
// everything else.
enum AcGiTransientDrawingMode : int {
  kAcGiDirectTopmost = 4,
};

class KVS_HOST_API AcGiTransientManager {
 public:
  virtual ~AcGiTransientManager() = default;

  // Shows the drawable in the listed viewports (by viewport number, CVPORT's numbering). Answers true;
  // false for a null drawable or one that is already a transient (nothing changes).
  virtual bool addTransient(AcGiDrawable* drawable, AcGiTransientDrawingMode mode, int subDrawingMode,
                            const AcArray<int>& viewportNumbers) = 0;
  // Takes the drawable out of the listed viewports, or out of all of them for an empty list; it stops
  // being a transient when no viewport is left. False for a drawable that is not a transient.
  virtual bool eraseTransient(AcGiDrawable* drawable, const AcArray<int>& viewportNumbers) = 0;
  // Redraws the drawable: a non-empty list becomes its viewport list, an empty one keeps the viewports it
  // has. False for a drawable that is not a transient.
  virtual bool updateTransient(AcGiDrawable* drawable, const AcArray<int>& viewportNumbers) = 0;
};

// The session's transient manager; null while the fault point "host.transientManager" fires.
KVS_HOST_API AcGiTransientManager* acgiGetTransientManager();
