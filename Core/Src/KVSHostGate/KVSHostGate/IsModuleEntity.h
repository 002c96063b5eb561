// Whether a host object is one of the module's own custom entities, through a replaceable hook.
#pragma once

class AcDbObject;

using IsModuleEntityHook = bool (*)(const AcDbObject* object);

// True for the module's own entities, through the installed hook; false for null.
bool IsModuleEntity(const AcDbObject* object);
// The default: an object of kvsDbObject, kvsDbObject3dSolid or kvsDbNoGraphicObject or a class derived
// from one of them; else a class whose name begins with "kvsDbObject" or "kvsPseudo" or is one of
// KvArcDimension, KvHugeRadius, KvOffsetDimension, KvDbMarker, KVSHLPrimitive and KvDbGraphicsContainer.
bool IsModuleEntityDefault(const AcDbObject* object);
// Installs a body (null: the default); answers the body installed before.
IsModuleEntityHook SetIsModuleEntityHook(IsModuleEntityHook hook);
