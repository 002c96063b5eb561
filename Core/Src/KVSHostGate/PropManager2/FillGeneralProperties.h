// Fills a property carrier with the General properties of a host entity: the platform objects over
// host entities and the native gate's object query use it for entities without their own carrier.
#pragma once

#include <IKvObjects.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

class AcDbEntity;

using PropertyCarrierPtr = MComQIPtr<IKvPropertyCarrier, &IID_IKvPropertyCarrier>;

// A new platform carrier (the object manager's class {00000048-0001-AAAA-AAAA-050B00000000}); empty
// when the object manager cannot make one.
PropertyCarrierPtr NewPlatformCarrier();

// Clears the carrier the pointer holds, or takes a new platform carrier into it (the object manager's
// class {00000048-0001-AAAA-AAAA-050B00000000}); then, for group bit 0x1000, adds the General
// properties of the entity (open for read by the caller): Color, Layer, Linetype, Linetype Scale, Line
// Weight, Transparency, Hyperlink, and Thickness when the carrier's key is one of the six keys with
// thickness. S_OK, or S_FALSE when the carrier is left empty; E_INVALIDARG for a null entity, E_FAIL
// when no carrier can be had (both reported). What was added before a failure stays.
HRESULT FillGeneralProperties(PropertyCarrierPtr& pPC, DWORD group, const AcDbEntity* pEnt);
