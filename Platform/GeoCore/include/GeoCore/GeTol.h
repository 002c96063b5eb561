// Geometry value names and tolerances: the two tags every value template is instantiated with, the
// tolerance value and the global tolerance of each side.
#pragma once

#define GEOCORE_API __attribute__((visibility("default")))

namespace kvs::standin {

// The host's values (AcGe names) and the platform's (KvGe names): the same templates, distinct types.
struct AcGeTag {};
struct KvGeTag {};

// A tolerance: points closer than equalPoint are equal, vectors whose difference is shorter than
// equalVector are equal. Both default to 1e-10.
template <class Tag>
class GeTol {
 public:
  constexpr GeTol() = default;

  constexpr double equalPoint() const { return m_equalPoint; }
  constexpr double equalVector() const { return m_equalVector; }
  constexpr void setEqualPoint(double value) { m_equalPoint = value; }
  constexpr void setEqualVector(double value) { m_equalVector = value; }

 private:
  double m_equalPoint = 1e-10;
  double m_equalVector = 1e-10;
};

// The side's global tolerance: the default of every isEqualTo and normalize. It is one object per
// process (defined in the GeoCore library); changing it changes the default for every module.
template <class Tag>
struct GeContext {
  static GeTol<Tag> gTol;
};

template <>
GEOCORE_API GeTol<AcGeTag> GeContext<AcGeTag>::gTol;
template <>
GEOCORE_API GeTol<KvGeTag> GeContext<KvGeTag>::gTol;

// The ends of the tolerance value's layout that both sides rely on.
static_assert(sizeof(GeTol<AcGeTag>) == 16 && sizeof(GeTol<KvGeTag>) == 16);

}  // namespace kvs::standin
