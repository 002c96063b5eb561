// Reading and writing a document's drawing parameters through its parameter object.
#pragma once

#include <IKvDocuments.h>
#include <KvTyp/KvTypValues.h>

// The value of a parameter of the document's drawing (read with flag 0x8000); empty without a document,
// a parameter object or a value.
KVSVariant ReadDocumentParameter(IKvDocument* document, std::int32_t id);
// Sets a parameter of the document's drawing to the value under the mask (the system writes with
// 0xFFF): the parameter object's answer; E_FAIL without a document or a parameter object that can be
// written.
HRESULT WriteDocumentParameter(IKvDocument* document, std::int32_t id, const KVSVariant& value, DWORD mask);
