// The table of class ids given to objects (KT/KtObjectClass.h), as KT's object base sees it.
#pragma once

class IKvObject;

namespace kvs::standin::kt {
// Forgets the class id of an object being destroyed.
void ForgetObjectClassId(const IKvObject* object);
}  // namespace kvs::standin::kt
