// Zombies and proxies: the stand-ins for objects a drawing holds but this host cannot load.
#include <Host/AcDbProxy.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_CLASS(AcDbZombieObject, AcDbObject, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbZombieEntity, AcDbEntity, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbProxyObject, AcDbObject, u"ACAD_PROXY_OBJECT")
KVS_HOST_DEFINE_CLASS(AcDbProxyEntity, AcDbEntity, u"ACAD_PROXY_ENTITY")
