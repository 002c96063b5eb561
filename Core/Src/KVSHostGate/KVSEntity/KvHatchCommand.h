// The two tests that hide platform objects from the host's hatch boundary detection: the custom
// entity draws and explodes nothing for an object while both answer true.
#pragma once

class AcDbObject;

// True while the current host command (the name the command tracking records at command start) is
// "hatchedit", in any case.
bool KvIsHatchCommandActive();

// True when the object is a kvsDbObject, not one of the pseudo-primitive classes, whose platform
// object reports itself transparent for hatch boundaries. False for null and every other object.
bool KvIsHatchTransparentEntity(const AcDbObject* object);
