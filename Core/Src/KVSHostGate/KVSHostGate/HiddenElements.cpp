// The module's copies of the hidden-parts parameters.
#include "KVSHostGate/HiddenElements.h"

namespace {

KvsHiddenElementsSettings gHiddenElements;

}  // namespace

KvsHiddenElementsSettings GetHiddenElementsSettings() { return gHiddenElements; }

void SetHiddenElementsSettings(const KvsHiddenElementsSettings& settings) { gHiddenElements = settings; }
