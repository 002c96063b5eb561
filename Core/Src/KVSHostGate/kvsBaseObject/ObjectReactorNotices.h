// The notices a custom object carrying a platform object sends as a persistent reactor of other host
// objects: the platform object manager hears that an object its platform object depends on changed or
// was erased.
#pragma once

class AcDbObject;
class IKvDbObject;

// Whether a change of an object of a database whose changes are not forwarded (one being saved) is told:
// the solid and the non-graphic object pass it over, the plain custom entity tells it.
enum class KvsChangeWhileSaving { kSkip, kNotice };

// A change of dbObj (kind 1): an attribute stands for its block reference, a field for the object that
// carries it. Nothing without a platform object, while its bit 0x4 is set, or, with kSkip, for an
// object of a database being saved.
void KvsNoticeModified(IKvDbObject* object, const AcDbObject* dbObj, KvsChangeWhileSaving whileSaving);
// An erase of dbObj (kind 2), with dbObj held open; nothing for an unerase, without a platform object or
// while its bit 0x4 is set.
void KvsNoticeErased(IKvDbObject* object, const AcDbObject* dbObj, bool erasing);
