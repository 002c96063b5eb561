// The platform stream: matrices, bound blocks, variants and named parameters.
#include "stream/KvsStream.h"
#include "values/KvTypValuesData.h"

namespace kvs::standin {

// ---- Points, vectors, matrices and bound blocks ----

HRESULT KvsStream::writePoint(const KvGePoint3d& point) {
  // The layout sits in PutItem, which variants and parameters use as well, so changing it also
  // alters the points nested in those items.
  return Write([&] { return PutItem(point); });
}

HRESULT KvsStream::readPoint(KvGePoint3d& point) {
  return Read([&] { return TakeItem(point); });
}

HRESULT KvsStream::writeVector(const KvGeVector3d& vector) {
  return Write([&] { return PutItem(vector); });
}

HRESULT KvsStream::readVector(KvGeVector3d& vector) {
  return Read([&] { return TakeItem(vector); });
}

HRESULT KvsStream::PutItem(const KvGeMatrix3d& matrix) {
  PutTag(kMST_Matrix);
  // No indices are stored, so TakeItem has to walk the entries in this same row-by-row order.
  for (const auto& row : matrix.entry)
    for (double value : row) PutF64(value);
  return S_OK;
}

HRESULT KvsStream::TakeItem(KvGeMatrix3d& matrix) {
  // Filling a local matrix means that data ending half-way leaves the caller's matrix untouched.
  KvGeMatrix3d read;
  if (!TakeTag(kMST_Matrix)) return KVS_E_STREAM_FORMAT;
  for (auto& row : read.entry)
    for (double& value : row)
      if (!TakeF64(value)) return KVS_E_STREAM_FORMAT;
  matrix = read;
  return S_OK;
}

HRESULT KvsStream::writeMatrix(const KvGeMatrix3d& matrix) {
  return Write([&] { return PutItem(matrix); });
}

HRESULT KvsStream::readMatrix(KvGeMatrix3d& matrix) {
  return Read([&] { return TakeItem(matrix); });
}

HRESULT KvsStream::writeBoundBlock(const kvsBoundBlock& block) {
  return Write([&] {
    PutTag(kMST_BoundBlock);
    // The base point and edges follow even when the block is invalid. That keeps the item at one
    // fixed size, which SkipItem depends on.
    PutByte(block.isValid() ? 1 : 0);
    PutByte(block.isOrthogonal() ? 1 : 0);
    const KvGePoint3d& base = block.basePoint();
    PutTriple(base.x, base.y, base.z);
    for (int i = 0; i < 3; ++i) {
      const KvGeVector3d& edge = block.direction(i);
      PutTriple(edge.x, edge.y, edge.z);
    }
    return S_OK;
  });
}

HRESULT KvsStream::readBoundBlock(kvsBoundBlock& block) {
  return Read([&] {
    BYTE valid = 0;
    BYTE orthogonal = 0;
    KvGePoint3d base;
    KvGeVector3d edges[3];
    // The writer stores only 0 or 1 in the flag bytes, so any larger value marks the data as
    // malformed.
    if (!TakeTag(kMST_BoundBlock) || !TakeByte(valid) || !TakeByte(orthogonal) || valid > 1 ||
        orthogonal > 1 || !TakeTriple(base.x, base.y, base.z))
      return KVS_E_STREAM_FORMAT;
    // The edges are consumed whatever the valid flag says, or the next item would be read from the
    // middle of this one.
    for (KvGeVector3d& edge : edges)
      if (!TakeTriple(edge.x, edge.y, edge.z)) return KVS_E_STREAM_FORMAT;
    // An orthogonal block's edges run along the axes, so making it the box around its corners keeps it.
    kvsBoundBlock read(orthogonal != 0);
    // For an invalid block the coordinates are dropped and only the orthogonal flag passed to the
    // constructor is kept.
    if (valid) {
      read.set(base, edges[0], edges[1], edges[2]);
      if (orthogonal) read.setToBox(true);
    }
    block = read;
    return S_OK;
  });
}

// ---- Variants: the type code, then the value's own item (none for the empty value) ----

HRESULT KvsStream::PutItem(const KVSVariant& value) {
  // The length covers the type item and the value item. An integer variant has 5 bytes for each, a
  // tag and four bytes of value, so its length is 10.
  const std::size_t lengthAt = BeginSized(kMST_Variant);
  const std::int32_t type = value.GetType();
  PutItem(type);
  HRESULT hr = S_OK;
  if (IsVariantArrayType(type)) {
    KVSVariant copy(value);  // the array accessors are not const
    // The type equals at most one of these four codes, so hr holds the result of the single array
    // written.
    if (type == KVSVariant::kKvsIntArray) hr = PutArray(kMST_Int32, copy.IntArray());
    if (type == KVSVariant::kKvsRealArray) hr = PutArray(kMST_Double, copy.DoubleArray());
    if (type == KVSVariant::kKvsStringArray) hr = PutArray(kMST_StringW, copy.StringArray());
    if (type == KVSVariant::kKvsBytes) hr = PutArray(kMST_Byte, copy.ByteArray());
  } else {
    switch (type) {
      case KVSVariant::kKvsInt:
        hr = PutItem(static_cast<std::int32_t>(value));
        break;
      case KVSVariant::kKvsReal:
        hr = PutItem(static_cast<double>(value));
        break;
      case KVSVariant::kKvsBool:
        // A bool travels as a byte item of 1 or 0, and TakeItem has to ask for the same kind of
        // item.
        hr = PutItem(static_cast<BYTE>(static_cast<bool>(value) ? 1 : 0));
        break;
      case KVSVariant::kKvsString:
        hr = PutItem(KvsStringW(static_cast<const WCHAR*>(value)));
        break;
      case KVSVariant::kKvsWorkID:
        hr = PutItem(static_cast<kvsWorkID>(value));
        break;
      case KVSVariant::kKvsPoint:
        hr = PutItem(static_cast<KvGePoint3d>(value));
        break;
      case KVSVariant::kKvsVector:
        hr = PutItem(static_cast<KvGeVector3d>(value));
        break;
      // Nothing follows the type here, so the body is just the 5-byte type item.
      default:
        break;
    }
  }
  // On failure the length keeps its zero placeholder and the error goes back to the caller.
  if (SUCCEEDED(hr)) FinishSized(lengthAt);
  return hr;
}

// Rebuilds a variant from its type code, which selects the kind of item expected next. The result
// is built in a local and reaches the caller only if the value was read and the body ended exactly
// where its length said.
HRESULT KvsStream::TakeItem(KVSVariant& value) {
  std::size_t bodyEnd = 0;
  std::int32_t type = 0;
  if (!TakeSized(kMST_Variant, bodyEnd) || FAILED(TakeItem(type)) || !KVSVariant::IsKnownType(type))
    return KVS_E_STREAM_FORMAT;
  KVSVariant read;
  // A scalar value's item, read into a variable of its type and then assigned.
  auto takeValue = [&](auto v) {
    // The argument's type picks the TakeItem overload, so takeValue(0.0) expects a double item.
    // The assignment below also runs after a failure, which is harmless because read is then
    // discarded.
    const HRESULT taken = TakeItem(v);
    read = v;
    return taken;
  };
  HRESULT hr = S_OK;
  switch (type) {
    case KVSVariant::kKvsIntArray:
      // The type is set before the array is fetched and filled, so an array with no elements still
      // comes back with its own type.
      read.SetType(type);
      hr = TakeArray(kMST_Int32, read.IntArray());
      break;
    case KVSVariant::kKvsRealArray:
      read.SetType(type);
      hr = TakeArray(kMST_Double, read.DoubleArray());
      break;
    case KVSVariant::kKvsStringArray:
      read.SetType(type);
      hr = TakeArray(kMST_StringW, read.StringArray());
      break;
    case KVSVariant::kKvsBytes:
      read.SetType(type);
      hr = TakeArray(kMST_Byte, read.ByteArray());
      break;
    case KVSVariant::kKvsInt:
      hr = takeValue(std::int32_t{});
      break;
    case KVSVariant::kKvsReal:
      hr = takeValue(0.0);
      break;
    case KVSVariant::kKvsBool: {
      BYTE v = 0;
      hr = TakeItem(v);
      // Any nonzero byte counts as true, although the writer produces only 1.
      read = v != 0;
      break;
    }
    case KVSVariant::kKvsString:
      hr = takeValue(KvsStringW());
      break;
    case KVSVariant::kKvsWorkID:
      hr = takeValue(kvsWorkID());
      break;
    case KVSVariant::kKvsPoint:
      hr = takeValue(KvGePoint3d());
      break;
    case KVSVariant::kKvsVector:
      hr = takeValue(KvGeVector3d());
      break;
    default:
      // No value item is expected for these types, so read stays as constructed and the body must
      // end right after the type.
      break;
  }
  // This comes before the position check so that a specific code, such as a watcher's refusal of a
  // work id, is not replaced by the format error.
  if (FAILED(hr)) return hr;
  // A body longer or shorter than its value is refused. With a length of 14, an integer variant
  // would stop after 10 bytes and fail here.
  if (m_readPos != bodyEnd) return KVS_E_STREAM_FORMAT;
  value = read;
  return S_OK;
}

HRESULT KvsStream::writeVariant(const KVSVariant& value) {
  return Write([&] { return PutItem(value); });
}

HRESULT KvsStream::readVariant(KVSVariant& value) {
  return ReadHeard(value, [&](KVSVariant& out) { return TakeItem(out); });
}

// ---- Named parameters: type, point, vector, real, string value, integer, name ----

HRESULT KvsStream::PutItem(const KvsParam& param) {
  // The items carry no field names, only their order, so a field added or moved here needs the
  // same change in TakeItem.
  const std::size_t lengthAt = BeginSized(kMST_Param);
  PutItem(param.m_type);
  PutItem(param.m_point);
  PutItem(param.m_vector);
  PutItem(param.m_real);
  PutItem(param.m_string);
  PutItem(param.m_integer);
  PutItem(param.m_name);
  FinishSized(lengthAt);
  return S_OK;
}

HRESULT KvsStream::TakeItem(KvsParam& param) {
  std::size_t bodyEnd = 0;
  KvsParam read;
  // The chain is evaluated left to right and stops at the first failure, so its order is the read
  // order and must match PutItem. Every failure inside a parameter is reported as a format error.
  if (!TakeSized(kMST_Param, bodyEnd) || FAILED(TakeItem(read.m_type)) || FAILED(TakeItem(read.m_point)) ||
      FAILED(TakeItem(read.m_vector)) || FAILED(TakeItem(read.m_real)) || FAILED(TakeItem(read.m_string)) ||
      FAILED(TakeItem(read.m_integer)) || FAILED(TakeItem(read.m_name)) || m_readPos != bodyEnd)
    return KVS_E_STREAM_FORMAT;
  param = read;
  return S_OK;
}

HRESULT KvsStream::writeParam(const KvsParam& param) {
  return Write([&] { return PutItem(param); });
}

HRESULT KvsStream::readParam(KvsParam& param) {
  return Read([&] { return TakeItem(param); });
}

// A parameter list: its parameters as an array, then its name.
HRESULT KvsStream::writeParamList(const KvsParamList& list) {
  return Write([&] {
    // Sized items nest: each parameter in the array has its own length, and the list's length is
    // filled in last, once the name has been added.
    const std::size_t lengthAt = BeginSized(kMST_ParamList);
    PutArray(kMST_Param, list.m_params);
    PutItem(list.m_name);
    FinishSized(lengthAt);
    return S_OK;
  });
}

HRESULT KvsStream::readParamList(KvsParamList& list) {
  return Read([&] {
    std::size_t bodyEnd = 0;
    KvsParamList read;
    if (!TakeSized(kMST_ParamList, bodyEnd)) return KVS_E_STREAM_FORMAT;
    const HRESULT hr = TakeArray(kMST_Param, read.m_params);
    // The array's error code is passed on as it is, while a bad name or a wrong end becomes a
    // format error.
    if (FAILED(hr)) return hr;
    if (FAILED(TakeItem(read.m_name)) || m_readPos != bodyEnd) return KVS_E_STREAM_FORMAT;
    // The caller's list changes only from here on, after the name and the end of the body have
    // been checked.
    list.m_params = read.m_params;
    list.m_name = read.m_name;
    return S_OK;
  });
}

}  // namespace kvs::standin
