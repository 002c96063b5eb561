// The platform's value types: the property value KVSVariant; the geometry values (KvsEntityGeometry,
// kvsGeomEntArray, the records, kvsComplexWorkID) come with KvTyp/KvTypGeometry.h.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>
#include <type_traits>

#define KVS_KVTYP_API __attribute__((visibility("default")))

namespace kvs::standin {
struct KvVariantArrays;      // the array a variant of code 5, 6, 7 or 11 holds
}  // namespace kvs::standin

// ---- KVSVariant ----------------------------------------------------------------------------------
// One value and its type code. Each assignment replaces the value and sets the code of its kind.
//
// Implementation notes: scalars, ids, points and vectors live in the value union; text in m_string;
// the arrays (codes 5, 6, 7, 11) in one block reached through m_pArrays, made on first use. The layout
// holds no pointer into itself, so variants move as raw bytes inside KvsArray.
class KVS_KVTYP_API KVSVariant {
 public:
  enum Type : std::int32_t {
    kKvsEmpty = 0,
    kKvsInt = 1,
    kKvsReal = 3,
    kKvsIntArray = 5,
    kKvsRealArray = 6,
    kKvsStringArray = 7,
    kKvsBool = 8,
    kKvsString = 9,
    kKvsBytes = 11,
    kKvsWorkID = 20,
    kKvsPoint = 21,
    kKvsVector = 22,
  };

  KVSVariant();
  KVSVariant(double value);
  KVSVariant(bool value);
  KVSVariant(std::int32_t value);
  KVSVariant(DWORD value);  // code 1, as the assignment
  KVSVariant(const WCHAR* value);
  KVSVariant(const KvsStringW& value);
  KVSVariant(const KVSVariant& other);
  ~KVSVariant();

  KVSVariant& operator=(const KVSVariant& other);
  KVSVariant& operator=(double value);             // code 3
  KVSVariant& operator=(const KvsStringW& value);  // code 9
  KVSVariant& operator=(const WCHAR* value);       // code 9 (null gives the empty string)
  KVSVariant& operator=(bool value);               // code 8
  KVSVariant& operator=(DWORD value);              // code 1 (a colour word, read back as an int)
  KVSVariant& operator=(std::int32_t value);       // code 1
  KVSVariant& operator=(const KvGePoint3d& value);   // code 21
  KVSVariant& operator=(const KvGeVector3d& value);  // code 22
  KVSVariant& operator=(const kvsWorkID& value);     // code 20
  KVSVariant& operator=(const KvsArray<KvsStringW>& value);  // code 7

  // True for the codes above.
  static bool IsKnownType(std::int32_t type);

  std::int32_t GetType() const { return m_type; }
  // Makes the value empty of that kind (an empty array for the array codes, the null id for code 20).
  // An unknown code is misuse in tests and empties the value in programs.
  void SetType(std::int32_t type);
  // Empties the value (code 0).
  void Clear();

  // Conversions. A value of another kind converts where a reading makes sense (between numbers and
  // booleans, the leading decimal number of a text, a point as a vector and back); otherwise the
  // kind's zero value (0, false, the origin, the zero vector, the null id). A real reads as an integer
  // truncated toward zero and saturated at the 32-bit range (NaN reads as 0, and as false). A text's
  // number may use '.' or the layer's decimal point. As text, integers read in decimal, reals as %g
  // (with the layer's decimal point) and booleans as "1"/"0" (the pointer lives until the variant next
  // changes or converts); the other non-text kinds read as the empty text.
  operator double() const;
  operator const WCHAR*() const;
  operator std::int32_t() const;
  operator bool() const;
  operator KvGePoint3d() const;
  operator KvGeVector3d() const;
  operator kvsWorkID() const;

  // The held arrays, filled or read in place; asking for one of another kind first makes the value an
  // empty array of that kind.
  KvsArray<std::int32_t>& IntArray();
  KvsArray<double>& DoubleArray();
  KvsArray<KvsStringW>& StringArray();
  KvsArray<BYTE>& ByteArray();

 private:
  void Release();

  std::int32_t m_type = kKvsEmpty;
  union Value {
    std::int32_t i;
    double d;
    bool b;
    double xyz[3];
    kvsWorkID id;
    Value() : xyz{0.0, 0.0, 0.0} {}
  } m_value;
  mutable KvsStringW m_string;  // also the text form a conversion of a scalar hands out
  kvs::standin::KvVariantArrays* m_pArrays = nullptr;
};
template <>
struct KvsIsRawMovable<KVSVariant> : std::true_type {};

// ---- KvPropertyInfo --------------------------------------------------------------------------------
// The property groups a property is listed, read and written under (kvsPropertyType): the host's
// general properties, the object's own, and two further groups the palette lists after them. A
// property is addressed by its name and its group.
inline constexpr DWORD KVS_PROPERTY_GROUP_GENERAL = 0x1000;
inline constexpr DWORD KVS_PROPERTY_GROUP_OWN = 0x2000;
inline constexpr DWORD KVS_PROPERTY_GROUP_2 = 0x40000;
inline constexpr DWORD KVS_PROPERTY_GROUP_3 = 0x80000;
// Host fields attached to an entity under a property name: the field's value, its field code, and the
// object its "ObjectPropertyId" data links.
inline constexpr DWORD KVS_PROPERTY_FIELD_VALUE = 0x10000;
inline constexpr DWORD KVS_PROPERTY_FIELD_CODE = 0x20000;
inline constexpr DWORD KVS_PROPERTY_FIELD_LINK = 0x400000;

// Bits of KvPropertyInfo::flags.
inline constexpr DWORD KVS_PROPERTY_READONLY = 0x1;
inline constexpr DWORD KVS_PROPERTY_HIDDEN = 0x2;
inline constexpr DWORD KVS_PROPERTY_DISABLED = 0x4;
inline constexpr DWORD KVS_PROPERTY_ASK_AGAIN = 0x8;            // re-read the description when needed
inline constexpr DWORD KVS_PROPERTY_REFRESH_WHOLE = 0x10;       // refresh the whole palette after an edit
inline constexpr DWORD KVS_PROPERTY_REFRESH_VALUES = 0x100;     // refresh the values only after an edit
inline constexpr DWORD KVS_PROPERTY_NATIVE_GATE = 0x100000;     // offered to the native gate

// The description of one named property: how it is shown and edited (kind), its flags (bits above),
// the value list of a list kind (an integer, real or string array), its display name, description and
// category, a further value, the editor function of kind 47 and the precision its unit texts are
// written with. Fields in the platform's order.
struct KvPropertyInfo {
  // Kind 0, flags 0, an empty value list, three empty texts, -1, no editor function, precision 255.
  KvPropertyInfo() = default;

  std::int32_t kind = 0;
  DWORD flags = 0;
  KVSVariant values;
  KvsStringW displayName;
  KvsStringW description;
  KvsStringW category;
  std::int32_t other = -1;
  void* dialogFunction = nullptr;
  std::int32_t precision = 255;
};
template <>
struct KvsIsRawMovable<KvPropertyInfo> : std::true_type {};

// ---- Kvs2dConstraintInfo ---------------------------------------------------------------------------
// Sub-entity types of the platform's sub-entity ids.
enum KvSubentTypeEnum : std::int32_t {
  kKvSubentEdge = 11,
  kKvSubentPoint = 12,
};

// The description of one 2D constraint: its kind, its operands (the object, or a member inside block
// references, up to the first null one), the sub-entity and reference point that select the edge or
// point of each operand, and the value, variable and dimension of a dimensional kind. Fields in the
// platform's order.
//
// Empty (the constructor, setNull): kind 0; every id null; segment indices -1 (none); points at the
// origin; sector type 0; param kParamUnset; empty name and expression; bImplied false.
struct KVS_KVTYP_API Kvs2dConstraintInfo {
  // The sub-type part of a sub-entity id: which edge or point of an operand is meant.
  enum SubentSubType : std::int32_t {
    kSubEdge = 0x1000000,
    kSubDefiningPoint = 0x2000000,  // also any other point
    kSubStartPoint = 0x3000000,
    kSubMidPoint = 0x4000000,
    kSubEndPoint = 0x5000000,
    kSubCenterPoint = 0x6000000,
  };
  // param's "no value given": the value is measured from the geometry.
  static constexpr double kParamUnset = -0.12345;

  Kvs2dConstraintInfo() { setNull(); }
  void setNull();

  // The sub-entity id of an object (through gpKvSubentIdent): the sub-type enters the service's index
  // as its high bits, index | subType, with the index taken as 0 when below 0 and kept to its low 24
  // bits. The null id for a null object or without the service.
  static kvsWorkID makeSubentId(const kvsWorkID& object, KvSubentTypeEnum type, SubentSubType subType,
                                std::int32_t index);

  std::int32_t type;
  kvsComplexWorkID idObject[3];
  kvsWorkID idSubentObject[3];
  std::int32_t idxPolylineSegment[3];
  KvGePoint3d ptRefOnObj[3];
  KvGePoint3d ptDimPos;
  std::int32_t sectorType;
  double param;
  KvsStringW strVarName;
  KvsStringW strVarExpr;
  kvsWorkID idDimension;
  kvsWorkID idVariable;
  bool bImplied;
};

// ---- KvsJointPlacement -----------------------------------------------------------------------------
// One joint placed along a picked path (the native gate's joint placement fills the position, the
// direction, the length and the first flag). Fields in the platform's order.
struct KvsJointPlacement {
  kvsWorkID firstId;
  kvsWorkID secondId;
  KvGePoint3d position;
  KvGeVector3d direction;
  double length = -1.0;  // from the path's start; -1.0 when new
  std::uint8_t flag1 = 0;
  std::uint8_t flag2 = 0;
  std::int32_t value1 = -1;
  std::int32_t value2 = -1;
  kvsWorkID thirdId;
  kvsWorkID fourthId;
  std::uint64_t reserved = 0;
};
