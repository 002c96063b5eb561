// What the 2D and 3D polylines share: the type and closed flag at the head of their data records, and
// the filing of those with the class's own fields and the vertex list. Data is a record whose members
// type (a polyline type enum) and closed come first.
#pragma once

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbPolylines.h>

#include <functional>

namespace kvs::standin::host::polyline {

// eInvalidInput for a type outside first..last.
template <class Data, class Type>
Acad::ErrorStatus SetType(AcDbObject& object, Data& data, Type type, Type first, Type last) {
  return SetIfValid(object, type >= first && type <= last, data.type, type);
}

template <class Data>
Acad::ErrorStatus SetClosed(AcDbObject& object, Data& data, bool closed) {
  return SetIfValid(object, true, data.closed, closed);
}

// Filed as type, closed flag, the class's own fields (writeOwn), then the vertices.
template <class Data, class WriteOwn>
void Write(AcDbDwgFiler& filer, const Data& data, const VertexList& vertices, WriteOwn&& writeOwn) {
  filer.writeInt16(static_cast<Adesk::Int16>(data.type));
  filer.writeBool(data.closed);
  writeOwn();
  vertices.Write(filer);
}

// Reads what Write files (readOwn reads the class's own fields into the record it is given). Nothing is
// stored unless all of it reads, the type lies in first..last and accept holds for the record.
template <class Data, class Type, class ReadOwn, class Accept>
Acad::ErrorStatus Read(AcDbDwgFiler& filer, Data& stored, VertexList& list, AcDbVertex* (*make)(), Type first,
                       Type last, ReadOwn&& readOwn, Accept&& accept) {
  Data data;
  Adesk::Int16 type = 0;
  VertexList::Filed vertices;
  filer.readInt16(&type);
  filer.readBool(&data.closed);
  readOwn(data);
  if (Acad::ErrorStatus status = list.Read(filer, make, vertices); status != Acad::eOk) return status;
  if (type < first || type > last || !accept(data)) return Unreadable(filer);
  data.type = static_cast<Type>(type);
  stored = data;
  list.Replace(vertices);
  return Acad::eOk;
}

// The undo snapshot: the record and the resident vertex ids as they are now.
template <class Data>
std::function<void()> Snapshot(Data& stored, VertexList& list) {
  return [&stored, &list, data = stored, ids = list.Ids()]() {
    stored = data;
    list.RestoreIds(ids);
  };
}

}  // namespace kvs::standin::host::polyline
