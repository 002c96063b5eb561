// Layers and symbol names of a drawing.
#include "KVSHostGate/KvLayers.h"

HRESULT KvGetLayerNames(KvsArray<KvsStringW>& names, AcDbDatabase*) {
  names.RemoveAll();
  return E_FAIL;
}
