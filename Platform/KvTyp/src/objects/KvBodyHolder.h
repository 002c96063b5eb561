// The platform's body holder (class CLSID_KvBodyHolder, interface IKv3dBodyHolder), made by the object
// manager: it carries one body, made when the holder is made.
#pragma once

#include <KT/KT.h>

namespace kvs::standin::kvtyp {

// The holder's factory: a new holder (count 0) into *object whose body comes from the object manager's
// class CLSID_KvBodyConstructorFactory (none when that class cannot be made), or is the layer's own plain
// body while the test control asks for a foreign one. E_POINTER for a null out pointer.
HRESULT MakeBodyHolder(IKvObject** object);

// Holders made from now on get a body from the factory again (the KvTyp reset).
void ResetBodyHolders();

}  // namespace kvs::standin::kvtyp
