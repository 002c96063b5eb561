// The forms of the standard properties' value rules: the rule column of the table of fields
// (StdPropertyFields.cpp) names one form per entry with its accessor, converter, list or query as
// template arguments, so each row's rule is made from data. A rule reads the entity (open for read by the
// caller) through const accessors only, never opens it again, never writes, reports or throws; a failing
// accessor leaves the zero value. The stored kind follows the value's type: double, int (counts,
// enumerations, lineweights), DWORD (colour words), bool, and text ("" for an absent one); points,
// vectors and scale factors store the row's component.
#pragma once

#include "EntCvt/CEntCvt.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"
#include "PropManager2/StdPropertyFields.h"

#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <KvTyp/KvTypValues.h>
#include <KvsStrings.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace stdrule {

// The class whose const accessor F is, and the type of its out-argument when it answers a status.
template <class F>
struct AccessorTraits;
template <class C, class R>
struct AccessorTraits<R (C::*)() const> {
  using Class = C;
};
template <class C, class A>
struct AccessorTraits<Acad::ErrorStatus (C::*)(A&) const> {
  using Class = C;
  using Out = A;
};
// The class a query (a function of a const pointer) reads.
template <class F>
struct QueryTraits;
template <class C, class R>
struct QueryTraits<R (*)(const C*)> {
  using Class = C;
};

// One component of a point, vector or scale (0 for a scalar); a component past the value's gives 0.0.
template <class V>
double Component(const V& v, int component) {
  if constexpr (requires { v.sx; }) {
    return component == 0 ? v.sx : component == 1 ? v.sy : v.sz;
  } else if constexpr (requires { v.z; }) {
    return component == 0 ? v.x : component == 1 ? v.y : v.z;
  } else {
    return component == 0 ? v.x : component == 1 ? v.y : 0.0;
  }
}

// Stores x by its type. A host string copy (ACHAR*) is taken over and freed.
template <class T>
void Store(KVSVariant& value, T x, int component) {
  using V = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<V, bool>) {
    value = x;
  } else if constexpr (std::is_same_v<V, DWORD>) {
    value = x;
  } else if constexpr (std::is_floating_point_v<V>) {
    value = static_cast<double>(x);
  } else if constexpr (std::is_same_v<V, ACHAR>) {
    const ACHAR text[2] = {x, 0};
    value = text;
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    value = static_cast<std::int32_t>(x);
  } else if constexpr (std::is_same_v<V, ACHAR*>) {
    value = TakeHostString(x);
  } else if constexpr (std::is_same_v<V, const ACHAR*>) {
    value = x ? x : u"";
  } else if constexpr (std::is_same_v<V, KvsStringW>) {
    value = x;
  } else {
    value = Component(x, component);
  }
}

// ---- The forms ---------------------------------------------------------------------------------------
//
// Each form reads the entity as the class of its accessor or query through the host's checked cast: an
// entity of another class (a key that does not fit the entity) leaves the zero value of the row's type.

// The result type of reading F's class through F (accessor or query).
template <auto Accessor>
using AccessorResult = std::remove_cvref_t<decltype((std::declval<const typename AccessorTraits<
                                                         decltype(Accessor)>::Class*>()->*Accessor)())>;
template <auto Query>
using QueryResult =
    std::remove_cvref_t<decltype(Query(std::declval<const typename QueryTraits<decltype(Query)>::Class*>()))>;

// The accessor's value.
template <auto Accessor>
void Get(const AcDbEntity* entity, int component, KVSVariant& value) {
  using C = typename AccessorTraits<decltype(Accessor)>::Class;
  const C* object = C::cast(entity);
  if (!object) return Store(value, AccessorResult<Accessor>{}, component);
  Store(value, (object->*Accessor)(), component);
}

// The accessor's value through a converter.
template <auto Accessor, auto Convert>
void Via(const AcDbEntity* entity, int component, KVSVariant& value) {
  using C = typename AccessorTraits<decltype(Accessor)>::Class;
  using R = std::remove_cvref_t<decltype(Convert(std::declval<AccessorResult<Accessor>>()))>;
  const C* object = C::cast(entity);
  if (!object) return Store(value, R{}, component);
  Store(value, Convert((object->*Accessor)()), component);
}

// The out-value of an accessor that answers a status; the zero value when it fails.
template <auto Accessor>
void Checked(const AcDbEntity* entity, int component, KVSVariant& value) {
  using Traits = AccessorTraits<decltype(Accessor)>;
  typename Traits::Out out{};
  const auto* object = Traits::Class::cast(entity);
  if (!object || (object->*Accessor)(out) != Acad::eOk) out = typename Traits::Out{};
  Store(value, out, component);
}

// A shared query of the entity.
template <auto Query>
void Ask(const AcDbEntity* entity, int component, KVSVariant& value) {
  using C = typename QueryTraits<decltype(Query)>::Class;
  const C* object = C::cast(entity);
  Store(value, object ? Query(object) : QueryResult<Query>{}, component);
}

// A shared query of the entity through a converter.
template <auto Query, auto Convert>
void AskVia(const AcDbEntity* entity, int component, KVSVariant& value) {
  using C = typename QueryTraits<decltype(Query)>::Class;
  using R = std::remove_cvref_t<decltype(Convert(std::declval<QueryResult<Query>>()))>;
  const C* object = C::cast(entity);
  if (!object) return Store(value, R{}, component);
  Store(value, Convert(Query(object)), component);
}

// Entry Index(accessor's value) of a named value-name list; "" for an index outside the list.
template <auto Accessor, StdPropertyNameList StdPropertyMaps::*List, auto Index>
void Entry(const AcDbEntity* entity, int, KVSVariant& value) {
  using C = typename AccessorTraits<decltype(Accessor)>::Class;
  const C* object = C::cast(entity);
  if (!object) {
    value = u"";
    return;
  }
  const std::int64_t index = Index((object->*Accessor)());
  value = StdListText(gPropertyState.stdMaps.*List, index);
}

// The text under the accessor's key in a code map; "" for a key without a name.
template <auto Accessor, StdPropertyCodeTextMap StdPropertyMaps::*Map>
void Coded(const AcDbEntity* entity, int, KVSVariant& value) {
  using C = typename AccessorTraits<decltype(Accessor)>::Class;
  const C* object = C::cast(entity);
  if (!object) {
    value = u"";
    return;
  }
  const auto key = (object->*Accessor)();
  value = StdCodeText(gPropertyState.stdMaps.*Map, static_cast<std::uint16_t>(key));
}

// ---- Converters ------------------------------------------------------------------------------------

// Radians to degrees.
constexpr double Degrees(double radians) {
  return radians * 57.29577951308232;
}
inline double Abs(double x) {
  return x < 0.0 ? -x : x;
}
constexpr bool Not(bool flag) {
  return !flag;
}
template <int Mask>
constexpr bool Bit(int bits) {
  return (bits & Mask) != 0;
}
// The list index of a value: the value plus Offset.
template <int Offset>
constexpr std::int64_t Plus(std::int64_t x) {
  return x + Offset;
}
// The value's own index below Count; Otherwise for any other value.
template <int Count, int Otherwise>
constexpr std::int64_t Within(std::int64_t x) {
  return x >= 0 && x < Count ? x : Otherwise;
}
// Entry i of a list: the index as it is (Entry keeps "" for an index outside).
inline constexpr auto kAsIs = &Plus<0>;

}  // namespace stdrule
