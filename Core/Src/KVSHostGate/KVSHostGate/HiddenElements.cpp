// The hidden-parts settings over the module's drawing parameters.
#include "KVSHostGate/HiddenElements.h"

#include "KVSHostGate/CParamsManager.h"

KvsHiddenElementsSettings GetHiddenElementsSettings() { return {gbShowHiddenElements, gnHiddenElementsColour}; }

void SetHiddenElementsSettings(const KvsHiddenElementsSettings& settings) {
  gbShowHiddenElements = settings.show;
  gnHiddenElementsColour = settings.colour;
}
