// The name of the platform's unplotted layer.
#include <KvxCtl/KvxCtl.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

LayerNameAnswers& layerNameAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<LayerNameAnswers>("kvxctl.layers");
}

}  // namespace kvs::testing::kvxctl

const WCHAR* KvGetUnplottedLayerName() { return kvs::testing::kvxctl::layerNameAnswers().unplotted.c_str(); }
