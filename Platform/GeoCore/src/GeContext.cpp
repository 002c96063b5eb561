// The global tolerances of the two sides, one object each per process.
#include <GeoCore/GeTol.h>

namespace kvs::standin {

template <>
GeTol<AcGeTag> GeContext<AcGeTag>::gTol{};
template <>
GeTol<KvGeTag> GeContext<KvGeTag>::gTol{};

}  // namespace kvs::standin
