// The platform's value types: the property value KVSVariant, the geometry item KvsEntityGeometry with
// its list kvsGeomEntArray, and the composite id kvsComplexWorkID.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>
#include <type_traits>

#define KVS_KVTYP_API __attribute__((visibility("default")))

namespace kvs::standin {
struct KvVariantArrays;      // the array a variant of code 5, 6, 7 or 11 holds
struct KvGeomPayload;        // the typed payload of a geometry item
struct KvGeomPropertySet;    // the extended properties of a geometry item
struct KvComplexIdData;      // the chain and sub-entity data of a complex id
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

  std::int32_t GetType() const { return m_type; }
  // Makes the value empty of that kind (an empty array for the array codes).
  void SetType(std::int32_t type);
  // Empties the value (code 0).
  void Clear();

  // Conversions. A value of another kind converts where a reading makes sense (between numbers and
  // booleans, the leading number of a text, a point as a vector and back); otherwise the kind's zero
  // value. As text, integers read in decimal, reals as %g and booleans as "1"/"0" (the pointer lives
  // until the variant next changes or converts); other non-text kinds read as the empty text.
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

// ---- Geometry items --------------------------------------------------------------------------------
// The numbers of a geometry item's extended properties: integers 256-273, reals 514, texts 769-777.
enum EKvGeomExtendedProperties : std::int32_t {
  kGEP_PartKey = 256,
  kGEP_Color = 260,
  kGEP_LineWeight = 261,
  kGEP_LinetypeCode = 262,
  kGEP_KeepOwnProperties = 273,
  kGEP_LinetypeScale = 514,
  kGEP_LayerName = 769,
  kGEP_LinetypeName = 777,
};

// Colour words and lineweights of a geometry item that carry no colour or weight of their own.
inline constexpr DWORD KVS_COLOR_UNSET = 0xFC000000;
inline constexpr DWORD KVS_COLOR_BYLINESTYLE = 0xFF000000;
inline constexpr std::int32_t KVS_LINEWEIGHT_UNSET = -4;
inline constexpr std::int32_t KVS_LINEWEIGHT_BYLINESTYLE = -3;

// One item of a platform geometry list: a kind, its typed payload, three style words and the
// extended properties. A null item has kind 0, no payload, colour unset, line code 0, lineweight
// unset and no extended properties.
class KVS_KVTYP_API KvsEntityGeometry {
 public:
  enum EntityGeometryTypeEnum : std::int32_t {
    kNull = 0,
    kPoint = 1,
    kRptShape = 32,
    kObjGRef = 64,
    kMesh = 128,
    kLine = 256,
    kCircArc = 512,
    kEllipArc = 1024,
    kSpline = 2048,
    kPolyline = 4096,
    kXline = 8192,
    kRay = 16384,
    kTriangle = 0x200000,
    kText = 0x2000000,
    kHatch = 0x4000000,
    kArrow = 0x8000000,
  };

  KvsEntityGeometry() = default;
  // A point item.
  explicit KvsEntityGeometry(const KvGePoint3d& point);
  KvsEntityGeometry(const KvsEntityGeometry& other);
  ~KvsEntityGeometry();
  KvsEntityGeometry& operator=(const KvsEntityGeometry& other);

  std::int32_t geometryType() const { return m_kind; }
  bool isNull() const { return m_kind == kNull; }
  // Frees the payload and the extended properties and makes the item null.
  void setNull();

  DWORD color() const { return m_color; }
  void setColor(DWORD color) { m_color = color; }
  std::int32_t linetypeCode() const { return m_linetype; }
  void setLinetypeCode(std::int32_t code) { m_linetype = code; }
  std::int32_t lineWeight() const { return m_lineweight; }
  void setLineWeight(std::int32_t weight) { m_lineweight = weight; }

  // The point of a point item (the origin for other kinds); setting one makes the item a point item.
  KvGePoint3d point() const;
  void setPoint(const KvGePoint3d& point);

  // Extended properties by number; a get of a missing property leaves the out value and answers false.
  bool hasProperty(std::int32_t id) const;
  bool getIProperty(std::int32_t id, std::int32_t& value) const;
  bool getRProperty(std::int32_t id, double& value) const;
  bool getSProperty(std::int32_t id, KvsStringW& value) const;
  void setIProperty(std::int32_t id, std::int32_t value);
  void setRProperty(std::int32_t id, double value);
  void setSProperty(std::int32_t id, const KvsStringW& value);
  void removeProperty(std::int32_t id);
  void removeAllProperties();
  // Copies the style words and the extended properties of another item, as the mask selects them.
  void setPropertiesFrom(const KvsEntityGeometry& other, DWORD mask = 0xD001FFFF);

 private:
  std::int32_t m_kind = kNull;
  DWORD m_color = KVS_COLOR_UNSET;
  std::int32_t m_linetype = 0;
  std::int32_t m_lineweight = KVS_LINEWEIGHT_UNSET;
  kvs::standin::KvGeomPayload* m_pPayload = nullptr;
  kvs::standin::KvGeomPropertySet* m_pProperties = nullptr;
};
template <>
struct KvsIsRawMovable<KvsEntityGeometry> : std::true_type {};

// A platform geometry list: the items in drawing order.
class KVS_KVTYP_API kvsGeomEntArray : public KvsArray<KvsEntityGeometry> {
 public:
  // The bound block of all items; flag 0 gives the orthogonal box.
  kvsBoundBlock getBoundBlock(std::int32_t flags = 0) const;
  // Transforms every item.
  void transformBy(const KvGeMatrix3d& matrix);
  // The index of the item nearest to the point, -1 for an empty list.
  int getNearestEnt(const KvGePoint3d& point) const;
};

// ---- Complex work ids --------------------------------------------------------------------------------
// A chain of work ids (from a top object down through nested block references to the target entity)
// with sub-entity data. The null complex id has an empty chain.
class KVS_KVTYP_API kvsComplexWorkID {
 public:
  kvsComplexWorkID();
  explicit kvsComplexWorkID(const kvsWorkID& id);
  kvsComplexWorkID(const kvsComplexWorkID& other);
  ~kvsComplexWorkID();
  kvsComplexWorkID& operator=(const kvsComplexWorkID& other);
  void swap(kvsComplexWorkID& other);

  bool operator==(const kvsComplexWorkID& other) const;
  bool operator!=(const kvsComplexWorkID& other) const { return !(*this == other); }

  bool isNull() const;
  void setNull();
  // The first id of the chain; the null id for a null complex id.
  const kvsWorkID& topId() const;
  // The last id of the chain; the null id for a null complex id.
  const kvsWorkID& getTargetId() const;
  // Appends an id to the chain (no duplicates); false when it was already there.
  bool append(const kvsWorkID& id);
  int length() const;
  // The id at a place in the chain; the null id outside it.
  const kvsWorkID& at(int index) const;

 private:
  kvs::standin::KvComplexIdData* m_pData = nullptr;
};
template <>
struct KvsIsRawMovable<kvsComplexWorkID> : std::true_type {};
