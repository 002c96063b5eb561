// The composite curve: bounded pieces end to end under one parameter.
#include <KvGeL/KvGeCurves.h>

#include <algorithm>
#include <cmath>

namespace {

// The interval of a bounded piece.
void PieceInterval(const KvGeCurve3d& piece, double& lower, double& upper) {
  KvGeInterval interval;
  piece.getInterval(interval);
  lower = interval.lowerBound();
  upper = interval.upperBound();
}

bool Bounded(const KvGeCurve3d& curve) {
  KvGeInterval interval;
  curve.getInterval(interval);
  // Both ends are needed, since a composite adds up the spans of its pieces.
  return interval.isBoundedBelow() && interval.isBoundedAbove();
}

}  // namespace

// The result of setCurveList() is dropped, so a refused list leaves an empty composite.
KvGeCompositeCrv3d::KvGeCompositeCrv3d(const std::vector<const KvGeCurve3d*>& curves) { setCurveList(curves); }

KvGeCompositeCrv3d::KvGeCompositeCrv3d(const KvGeCompositeCrv3d& other) : KvGeCurve3d(other) {
  // The composite owns its pieces and deletes them, so two composites must never share one.
  for (const KvGeCurve3d* piece : other.m_curves) m_curves.push_back(piece->copy());
}

KvGeCompositeCrv3d& KvGeCompositeCrv3d::operator=(const KvGeCompositeCrv3d& other) {
  if (this == &other) return *this;
  std::vector<KvGeCurve3d*> copies;
  // The copies are made before the old pieces are deleted, so this curve keeps its pieces until
  // the new set is complete.
  for (const KvGeCurve3d* piece : other.m_curves) copies.push_back(piece->copy());
  Clear();
  m_curves = std::move(copies);
  return *this;
}

KvGeCompositeCrv3d::~KvGeCompositeCrv3d() { Clear(); }

void KvGeCompositeCrv3d::Clear() {
  for (KvGeCurve3d* piece : m_curves) delete piece;
  // Emptying the list after the deletes lets Clear() run again, as the destructor does, without
  // deleting a piece twice.
  m_curves.clear();
}

// All or nothing: one null or unbounded curve empties the composite and returns false. The old
// pieces are deleted before the new ones are copied, so the list must not hold pointers got from
// this object's curveAt(). Whether the pieces meet end to end is not checked.
bool KvGeCompositeCrv3d::setCurveList(const std::vector<const KvGeCurve3d*>& curves) {
  Clear();
  for (const KvGeCurve3d* curve : curves) {
    if (!curve || !Bounded(*curve)) {
      Clear();
      return false;
    }
    m_curves.push_back(curve->copy());
  }
  return true;
}

const KvGeCurve3d* KvGeCompositeCrv3d::curveAt(int index) const {
  if (index < 0 || index >= numCurves()) return nullptr;
  // The piece still belongs to the composite, and the pointer is good only until the pieces are
  // replaced or deleted.
  return m_curves[static_cast<std::size_t>(index)];
}

// The caller owns the copies. Pointers already in the vector are dropped without being deleted.
void KvGeCompositeCrv3d::getCurveList(std::vector<KvGeCurve3d*>& curves) const {
  curves.clear();
  for (const KvGeCurve3d* piece : m_curves) curves.push_back(piece->copy());
}

// The composite parameter at which piece index begins. Passing numCurves() gives the whole span.
double KvGeCompositeCrv3d::Offset(int index) const {
  double offset = 0.0;
  for (int i = 0; i < index; ++i) {
    double lower = 0.0, upper = 0.0;
    PieceInterval(*m_curves[static_cast<std::size_t>(i)], lower, upper);
    offset += upper - lower;
  }
  return offset;
}

// Finds the piece that holds param and turns param into that piece's own parameter. With spans 1
// and 2 and a second piece running from 5 to 7, param 2.5 gives index 1 and local 5 + (2.5 - 1) =
// 6.5. An empty composite gives -1 and leaves localParam alone.
int KvGeCompositeCrv3d::pieceAt(double param, double& localParam) const {
  if (m_curves.empty()) return -1;
  double offset = 0.0;
  const int last = numCurves() - 1;
  for (int i = 0; i <= last; ++i) {
    double lower = 0.0, upper = 0.0;
    PieceInterval(*m_curves[static_cast<std::size_t>(i)], lower, upper);
    const double span = upper - lower;
    // A joint belongs to the earlier piece. The last piece takes whatever remains, so a parameter
    // past the end, by rounding or by request, continues on it.
    if (i == last || param <= offset + span) {
      localParam = lower + (param - offset);
      return i;
    }
    offset += span;
  }
  return last;
}

KvGeCurve3d& KvGeCompositeCrv3d::transformBy(const KvGeMatrix3d& matrix) {
  for (KvGeCurve3d* piece : m_curves) piece->transformBy(matrix);
  return *this;
}

// The range starts at 0 whatever intervals the pieces have, and an empty composite gets 0 to 0.
void KvGeCompositeCrv3d::getInterval(KvGeInterval& interval) const { interval.set(0.0, Offset(numCurves())); }

KvGePoint3d KvGeCompositeCrv3d::evalPoint(double param) const {
  double local = 0.0;
  const int index = pieceAt(param, local);
  return index < 0 ? KvGePoint3d() : m_curves[static_cast<std::size_t>(index)]->evalPoint(local);
}

KvGeVector3d KvGeCompositeCrv3d::evalDeriv(double param) const {
  double local = 0.0;
  const int index = pieceAt(param, local);
  // The local parameter is only shifted, never scaled, so the piece's derivative needs no factor.
  // At a joint it is that of the earlier piece.
  return index < 0 ? KvGeVector3d(0.0, 0.0, 0.0) : m_curves[static_cast<std::size_t>(index)]->evalDeriv(local);
}

kvsBoundBlock KvGeCompositeCrv3d::boundBlock() const {
  kvsBoundBlock block;
  for (const KvGeCurve3d* piece : m_curves) {
    const kvsBoundBlock part = piece->boundBlock();
    // A piece with no valid box has no corners to add.
    if (!part.isValid()) continue;
    KvGePoint3d low, high;
    part.getMinMaxPoints(low, high);
    block.extend(low);
    block.extend(high);
  }
  return block;
}

bool KvGeCompositeCrv3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& composite = static_cast<const KvGeCompositeCrv3d&>(other);
  if (composite.numCurves() != numCurves()) return false;
  // Pieces are compared in order, so the same path cut at other places is not equal.
  for (std::size_t i = 0; i < m_curves.size(); ++i)
    if (!m_curves[i]->isEqualTo(*composite.m_curves[i], tol)) return false;
  return true;
}

double KvGeCompositeCrv3d::length(double fromParam, double toParam, double tol) const {
  if (std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  const double a = std::min(fromParam, toParam);
  const double b = std::max(fromParam, toParam);
  double total = 0.0;
  double offset = 0.0;
  for (const KvGeCurve3d* piece : m_curves) {
    double lower = 0.0, upper = 0.0;
    PieceInterval(*piece, lower, upper);
    const double span = upper - lower;
    const double from = std::max(a, offset);
    const double to = std::min(b, offset + span);
    // Adds the part of this piece that overlaps the range. With spans 1 and 2, the range 0.5 to 2
    // takes 0.5 from the first piece and the first unit of the second. Parameters beyond either
    // end add nothing.
    if (to > from) total += piece->length(lower + (from - offset), lower + (to - offset), tol);
    offset += span;
  }
  return total;
}

void KvGeCompositeCrv3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  // An empty composite has the interval 0 to 0, so SplitAtEnd() settles it for every parameter and
  // pieceAt() below cannot return -1.
  if (SplitAtEnd(param, piece1, piece2)) return;
  double local = 0.0;
  const int index = pieceAt(param, local);
  KvGeCurve3d* before = nullptr;
  KvGeCurve3d* after = nullptr;
  // At a joint the local parameter is the earlier piece's end, so only before is set and the
  // second part begins with the next piece.
  m_curves[static_cast<std::size_t>(index)]->getSplitCurves(local, before, after);
  if (!before && !after) return;  // a piece that cannot be split
  auto* first = new KvGeCompositeCrv3d;
  auto* second = new KvGeCompositeCrv3d;
  for (int i = 0; i < index; ++i) first->m_curves.push_back(m_curves[static_cast<std::size_t>(i)]->copy());
  // These halves are already new objects, so they are handed over without another copy.
  if (before) first->m_curves.push_back(before);
  if (after) second->m_curves.push_back(after);
  for (int i = index + 1; i < numCurves(); ++i) second->m_curves.push_back(m_curves[static_cast<std::size_t>(i)]->copy());
  piece1 = first;
  piece2 = second;
}
