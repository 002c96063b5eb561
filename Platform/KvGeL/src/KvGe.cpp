// Every member of the platform's geometry values, compiled once into the library under its KvGe name.
#include <KvGeL/KvGe.h>

template class kvs::standin::GePoint3d<kvs::standin::KvGeTag>;
template class kvs::standin::GeVector3d<kvs::standin::KvGeTag>;
template class kvs::standin::GePoint2d<kvs::standin::KvGeTag>;
template class kvs::standin::GeVector2d<kvs::standin::KvGeTag>;
template class kvs::standin::GeMatrix3d<kvs::standin::KvGeTag>;
template class kvs::standin::GeTol<kvs::standin::KvGeTag>;
