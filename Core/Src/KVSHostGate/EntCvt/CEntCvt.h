// Display-property conversions between the platform and the host: colours, lineweights, linetypes,
// text styles, and appending entities to a space.
#pragma once

#include <Windows/Types.h>

#include <KvTyp/KvTypGeometry.h>
#include <KvsMapEx.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AcDbEntity;
class AcDbHatch;
class AcDbObject;
class AcDbSpline;
struct KvElementOverride;
class AcGeCurve3d;
class AcGeSurface;
class KvGeSurface;
class IKvObject;
struct AcDbMTextFragment;

// Platform colour words beside those of KvTypGeometry.h (none, unset, by line style).
inline constexpr DWORD KVS_COLOR_BYBLOCK = 0xFD000000u;
inline constexpr DWORD KVS_COLOR_BYLAYER = 0xFE000000u;
inline constexpr DWORD KVS_COLOR_BACKGROUND = 0xFB000000u;  // the background colour (a fill's)
inline constexpr DWORD KVS_COLOR_TRUE = 0xF0000000u;  // top byte of a colour that stays a true colour

// Platform lineweights below 0 beside those of KvTypGeometry.h (unset, by line style).
inline constexpr std::int32_t KVS_LINEWEIGHT_BYLAYER = -1;
inline constexpr std::int32_t KVS_LINEWEIGHT_BYBLOCK = -2;
inline constexpr std::int32_t KVS_LINEWEIGHT_DEFAULT = -5;

// Platform linetype codes.
inline constexpr std::int32_t KVS_LT_BYLAYER = -1;
inline constexpr std::int32_t KVS_LT_BYBLOCK = -2;

// The text line settings of a drawing standard: mode 0 none, 1 relative to the text height, 2 absolute.
struct KvsTextLineSettings {
  std::int32_t mode = 0;
  double value = 0.0;
  double secondValue = 0.0;  // default parameter 2009
  BYTE flag = 0;             // default parameter 6244
};

// The display properties an explode puts over a geometry's own: bit 0 of flags gives the colour, bit 1
// the lineweight.
struct KvsPropertyOverride {
  static constexpr DWORD kColor = 0x1;
  static constexpr DWORD kLineWeight = 0x2;
  DWORD flags = 0;
  DWORD color = 0;
  std::int32_t lineWeight = 0;
};

// A line code's colour word, lineweight and host linetype under a drawing standard.
struct KvsLineCodeRecord {
  DWORD color = 0;
  std::int32_t lineWeight = 0;
  AcDbObjectId linetypeId;
};

class CEntCvt {
 public:
  // ---- Colours ----
  static AcCmColor ColorToAc(DWORD color);
  static AcCmEntityColor ColorToAcEntityColor(DWORD color);
  static DWORD ColorFromAc(const AcCmColor& color);
  // A host colour index (0 by block, 256 by layer, 1-255 an index colour) as a colour word.
  static DWORD ColorFromIndex(Adesk::UInt16 index);
  // The host colour index of a colour word; true when that index's colour is the word exactly.
  static bool IndexFromColor(DWORD color, Adesk::UInt16& index);

  // ---- Lineweights ----
  static AcDb::LineWeight LineWeightToAc(std::int32_t lineWeight);
  static std::int32_t LineWeightFromAc(AcDb::LineWeight lineWeight);

  // ---- Linetypes ----
  // The host linetype of a code in a database (null: the working database); null when none.
  static AcDbObjectId GetLinetypeId(std::int32_t code, AcDbDatabase* database = nullptr);
  // The code of a host linetype; 0 when its record cannot be read or has no name. Linetypes that are
  // not standard get codes from 1001 upward, kept until the end of the running host command.
  static std::int32_t GetLinetypeCode(const AcDbObjectId& linetypeId);
  // Forgets the codes handed out (every host command's end). The counter goes on, so a later code never
  // names an earlier linetype; an earlier code then names none.
  static void ForgetLinetypeCodes();
  // The linetype of a name (erased records included); with load, a missing one is looked for in the
  // ".lin" files of the support folders.
  static AcDbObjectId GetLinetypeIdByName(const WCHAR* name, AcDbDatabase* database = nullptr, bool load = false);

  // ---- Text styles ----
  // The text style record of a name (empty: the standard text style). E_INVALIDARG without a database
  // or for a shape-file style, E_FAIL when the table cannot be opened, E_HANDLE when there is no record.
  static HRESULT GetTextStyleId(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database, bool useCache);

  // ---- Per-drawing settings (cached while database, standard and the refresh stamp are unchanged) ----
  static KvsTextLineSettings GetTextLineSettings(AcDbDatabase* database, std::int32_t standard);
  static KvsLineCodeRecord GetLineCodeRecord(std::int32_t code, AcDbDatabase* database, std::int32_t standard);

  // ---- Arrows ----
  // The host entity of an arrowhead in the XY plane (a solid or a lightweight polyline, new and in no
  // database). Kind 3 turns by a quarter when the text line settings' flag of the database and drawing
  // standard is set. E_INVALIDARG for kind 0 and E_FAIL for a kind without a shape, pOut null then.
  static HRESULT ConvertArrow(AcDbEntity*& pOut, const kvsArrow& arrow, AcDbDatabase* pDb, std::int32_t standard);
  // The same shape, built from three solid corners; null for kind 0 and a kind without a shape.
  static AcDbEntity* BuildArrowEntity(const kvsArrow& arrow, AcDbDatabase* pDb, std::int32_t standard);

  // ---- Hatches ----
  // Writes a platform hatch into a host hatch: origin, pattern or gradient settings, style, associativity
  // (only with one boundary id per loop) and the loops, which replace the hatch's own; then evaluates the
  // pattern lines. E_INVALIDARG without a hatch; E_FAIL when a spline's fit data cannot be read (the loops
  // written before it stay).
  static HRESULT ConvertHatch(AcDbHatch* pH, const kvsHatch& hatch);

  // ---- Platform geometry to host entities ----
  // A new host entity (on the host heap, in no database; the caller owns it) for the geometry, given
  // the database's defaults and filled as the filling form does. The database is the given one, else
  // the context object's; the context platform object picks a 2D or 3D polyline by its class id.
  // E_INVALIDARG for a text without string or height; E_FAIL for a kind that makes no entity; a fill
  // that fails deletes the entity and answers its code. pOut is null on every failure.
  static HRESULT ConvertGeom(AcDbEntity*& pOut, const KvsEntityGeometry& ent, std::int32_t standard,
                             AcDbObject* pContext, AcDbDatabase* pDb, IKvObject* pPlatformContext);
  // Updates an entity whose class fits the geometry's kind in place (E_INVALIDARG for another class or
  // no entity). The database is the context object's when there is one, else the given one.
  static HRESULT ConvertGeom(AcDbEntity* pEnt, const KvsEntityGeometry& ent, AcDbObject* pContext,
                             AcDbDatabase* pDb);
  // A new entity for an exploded geometry item with its display properties applied (points, rays and
  // construction lines are not made: E_FAIL). pOut is null on every failure.
  static HRESULT CreateEntity(AcDbEntity*& pOut, const KvsEntityGeometry& ent, std::int32_t standard,
                              AcDbEntity* pRef, const KvsPropertyOverride* pOverride);
  // Linetype, colour, lineweight, linetype scale and layer of the geometry on the entity and its
  // sub-entities; what the geometry leaves unset comes from the reference entity (when given).
  static void ApplyGeometryProperties(AcDbEntity* pEnt, const KvsEntityGeometry& ent, std::int32_t standard,
                                      AcDbEntity* pRef, const KvsPropertyOverride* pOverride);
  // The same from an extended property array (260 colour, 261 lineweight, 262 line code, 514 linetype
  // scale, 769 layer).
  static void ApplyExtendedProperties(AcDbEntity* pEnt, const KvGeomExtendedPropArray& properties,
                                      std::int32_t standard, AcDbEntity* pRef);

  // ---- Exploding platform geometry into host entities ----
  // New entities (in no database; the caller owns them) are appended to arrEnt in the order made.

  // The whole list: points left out, part records (may be null; by the items' property 256, the last
  // record of a key winning) hiding parts or overriding their display, texts with their background
  // wipeout and own geometry, hatches with their fill, repeated shapes, object geometry references
  // (recursively); the transform (may be null) applied to every entity. An item that fails is logged
  // and skipped: always S_OK.
  static HRESULT ExplodeGeometry(KvsArray<AcDbEntity*>& arrEnt, const kvsGeomEntArray& geometry,
                                 std::int32_t standard, AcDbEntity* pRef, const KvGeMatrix3d* pTransform,
                                 const KvsArray<KvElementOverride>* pOverrides, double rLtScale);
  // A circular arc, elliptical arc or segment as one entity with the template's display properties; a
  // composite curve piece by piece. E_FAIL for no curve or another kind (nothing appended).
  static HRESULT ExplodeCurve(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d* pCurve,
                              const KvsEntityGeometry& templ, std::int32_t standard, AcDbEntity* pRef,
                              const KvGeMatrix3d* pTransform);
  // A white wipeout over the closed contour (transformed when a transform is given), with the reference
  // entity's layer, linetype and defaults. E_FAIL (logged) for fewer than 3 vertices or an open
  // contour, or the fit's failure; pOut null then.
  static HRESULT MakeWipeoutFromContour(AcDbEntity*& pOut, const kvsPline3d& _contour, std::int32_t standard,
                                        AcDbEntity* pRef, const KvGeMatrix3d* pTransform, double rDeviation);
  // The host entity for a whole platform object (context may be null): plain geometry, the custom
  // entity of a platform entity, or the host dimension of a platform dimension. S_FALSE (nothing made)
  // for an object already bound to a host object; E_FAIL, E_POINTER or the dimension fill's failure
  // otherwise, pOut null then. The entity is in no database; the caller owns it.
  static HRESULT CreateEntityForObject(AcDbEntity*& pOut, IKvObject* pObject, AcDbObject* pContext);
  // The text styles and linetypes the list needs, put into the database: missing text styles made
  // through the style manager, the standard linetypes of line codes the database lacks loaded.
  // properties (may be null) adds the line code of 777 (by name) or 262. The two collections are for
  // recursion: both or neither. E_FAIL (logged) without a database or with one collection.
  static HRESULT LoadStylesForGeometry(AcDbDatabase* pDb, const kvsGeomEntArray& geometry,
                                       const KvGeomExtendedPropArray* properties,
                                       KvsHashsetEx<KvsStringW>* pMapTS = nullptr,
                                       KvsArray<std::int32_t>* pArrLT = nullptr);

  // ---- Host entities to platform geometry ----
  // Appends one item per entity that converts (others are skipped); S_OK.
  static HRESULT GetGeometryOfEntities(kvsGeomEntArray& geometry, const KvsArray<AcDbEntity*>& entities);
  // With withStyle, each entity goes through KvGetEntityStyle, so its item also carries the entity's
  // colour, lineweight and linetype; without, as the form above. S_OK.
  static HRESULT GetGeometryOfEntities(kvsGeomEntArray& geometry, const KvsArray<AcDbEntity*>& entities,
                                       bool withStyle);
  static HRESULT GetGeometryOfEntities(kvsGeomEntArray& geometry, const AcArray<AcDbEntity*>& entities);

  // One host entity as one geometry item (exact class; a pseudo-primitive counts as its host class).
  // E_FAIL for a class without geometry; ent is changed only on success.
  static HRESULT GetEntityGeometry(KvsEntityGeometry& ent, const AcDbEntity* pEnt);
  // The spline's NURBS definition as a platform curve (E_FAIL without a spline or for a result whose
  // flags differ from the spline's).
  static HRESULT SplineToNurbs(KvGeNurbCurve3d& nurbs, const AcDbSpline* pS);
  // A platform NURBS curve into a spline: its fit data when it has some, else its definition.
  static HRESULT NurbsToSpline(AcDbSpline* pS, const KvGeNurbCurve3d& nurbs);
  // A platform curve as a new host curve (infinite line, segment, ray): E_NOTIMPL for another kind,
  // E_FAIL for no curve.
  static HRESULT ConvertAcCurve(const KvGeCurve3d* pCurve, std::unique_ptr<AcGeCurve3d>& pOut);
  // A platform surface as a new host surface (NURBS surface, its normal reversed when the platform's is):
  // E_NOTIMPL for another kind, E_FAIL for no surface or data the host refuses.
  static HRESULT ConvertAcSurface(const KvGeSurface* pSurface, std::unique_ptr<AcGeSurface>& pOut);

  // The callback of the host's multiline text fragment explosion: the fragment as a platform record
  // with its box (through the context's matrix), the context's bound block extended and the record
  // appended (each when given). context is a kvsMTextFragmentCollector. Answers 1 (go on), also for
  // no fragment (logged).
  static int CollectMTextFragment(AcDbMTextFragment* pMTF, void* context);

  // ---- Class ids of host objects ----
  // The platform class id a host object is known by: the carried platform object's, the fixed table's,
  // or one made from the class name (registered then with the object manager). The null GUID for null.
  static GUID QueryObjectClassID(const AcDbObject* pObj);

  // Drops the handed-out linetype codes, the text style caches and the class-id table (module unload
  // and tests).
  static void ResetCaches();
};

class AcGiTextStyle;
// The graphics text style of a text style record (empty name: the style manager's current text style)
// with the height, the oblique angle (radians) and the width factor put over the record's: each unless
// it is 0, -10 or 0 (a height or width below 0 counts as 0) and only where it differs from the record's
// by more than 0.0001. The record's graphics style is cached per database and name while the refresh
// stamp holds (dropped by CEntCvt::ResetCaches). A name without a usable record (none, a shape-file
// style, no database) answers false with the default graphics style (size 0, width 1, oblique 0, no
// font) and the values put over it, so a text still draws at its own size; that miss is not cached.
bool KvGetGiTextStyle(AcGiTextStyle& style, const WCHAR* name, AcDbDatabase* database, double height,
                      double oblique, double widthFactor);

// The host's support folders in search order (original case), then the platform folder when it is not
// among them (compared ignoring case).
void GetSupportFolders(std::vector<std::u16string>& folders);
// Loads a linetype from the first ".lin" file under a folder (searched recursively, directory links not
// followed) that defines it; the id once loaded, null when none does.
AcDbObjectId FindLinetypeInFolder(const WCHAR* folder, const WCHAR* name, AcDbDatabase* database);

// Appends an entity to a space (a block table record); true when appended, id set to the entity's id.
bool AddToSpace(AcDbEntity* entity, AcDbObjectId& id, const AcDbObjectId& spaceId);

// The entity's layer name as a new host string (freed with acutDelString), or null.
ACHAR* GetEntityLayerName(const AcDbEntity* entity);
// A host string copy taken over as a platform string and freed; null gives "".
KvsStringW TakeHostString(ACHAR* text);

class AcDbMText;
// True when the multiline text runs top to bottom: by its flow, or flowing by style with a vertical
// style (the collector context's vertical flag).
bool MTextRunsVertically(const AcDbMText* pMT);
// True for entities a user works with: not block begins, block ends and sequence ends, nor references
// to anonymous or "_" blocks that are not dynamic.
bool IsUserEntity(const AcDbObject* pObj);
class ClassChain;
// The same, answered from the object's classes already walked (classes made from pObj).
bool IsUserEntity(const AcDbObject* pObj, const ClassChain& classes);
// False for dimensions, hatches and custom entities whose platform object refuses joint placement.
bool AcceptsJointPlacement(const AcDbEntity* pEnt);
