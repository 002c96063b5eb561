// Host classes known only by name so far: the protocol class of the multi-mode grip extension. Its
// interface comes with the component that uses it; until then plug-ins attach extensions for it by class
// object.
#include "rx/HostClass.h"

namespace {

using kvs::standin::host::HostClassRegistrar;
using kvs::standin::host::HostClassSpec;

const HostClassRegistrar kMultiModesGrip(HostClassSpec{u"AcDbMultiModesGripPE", u"AcRxObject", nullptr, nullptr});

}  // namespace
