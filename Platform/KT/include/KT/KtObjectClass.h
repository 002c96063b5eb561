// The platform class id of an object, kept by KT's object base beside the object: the object manager's
// callers may give an object a class id other than the one it was made as (the aligned kind of a
// dimension made as a rotated one).
//
// Implementation notes: the id lives in a table keyed by the object's IKvObject part, so that the
// object's layout stays as it is; the object's destruction removes its entry.
#pragma once

#include <KT/KtObject.h>

// Gives the object a platform class id (replacing an earlier one); nothing for a null object.
KT_API void KtSetObjectClassId(IKvObject* object, REFCLSID classId);
// The class id given to the object; false, GUID_NULL, when none was given or the object is null.
KT_API bool KtGetObjectClassId(const IKvObject* object, CLSID& classId);
