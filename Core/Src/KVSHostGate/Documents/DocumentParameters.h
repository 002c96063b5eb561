// Reading a document's drawing parameters through its parameter object.
#pragma once

#include <IKvDocuments.h>
#include <KvTyp/KvTypValues.h>

// The value of a parameter of the document's drawing (read with flag 0x8000); empty without a document,
// a parameter object or a value.
KVSVariant ReadDocumentParameter(IKvDocument* document, std::int32_t id);
