// How a platform entity's entity part rereads its host entity after the host entity was transformed:
// a block-reference object from a host block reference, an image object from a host raster image.
// Replaceable hooks: CKvBlockRef's reread (ReadBlockRefPart) and CKvImageRef's (ReadImagePart) from the
// start.
#pragma once

#include <Windows/Types.h>

class AcDbEntity;
class IKvEntity;

// The entity part and the host entity, open (for read or write).
using EntityRereadHook = HRESULT (*)(IKvEntity* part, AcDbEntity* entity);

// After a host block reference was transformed: its block-reference object reads it again.
HRESULT ReadFromBlockRef(IKvEntity* part, AcDbEntity* entity);
// After a host raster image was transformed: its image object reads it again.
HRESULT ReadFromImage(IKvEntity* part, AcDbEntity* entity);
// The defaults do nothing (S_FALSE).
HRESULT ReadFromBlockRefDefault(IKvEntity* part, AcDbEntity* entity);
HRESULT ReadFromImageDefault(IKvEntity* part, AcDbEntity* entity);
// Install a body (null: the start body: ReadBlockRefPart, ReadImagePart); each answers the body
// installed before.
EntityRereadHook SetReadFromBlockRefHook(EntityRereadHook hook);
EntityRereadHook SetReadFromImageHook(EntityRereadHook hook);
