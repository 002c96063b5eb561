// The host's parameter interval: lower and upper bounds with the tolerance within which a value at a
// bound still counts as inside (1e-12 unless given).
#pragma once

#include <cmath>

class AcGeInterval {
 public:
  explicit AcGeInterval(double tol = 1e-12) : m_tol(tol) {}
  AcGeInterval(double lower, double upper, double tol = 1e-12)
      : m_lower(lower), m_upper(upper), m_tol(tol), m_bounded(true) {}

  void set(double lower, double upper) {
    m_lower = lower;
    m_upper = upper;
    m_bounded = true;
  }
  double lowerBound() const { return m_lower; }
  double upperBound() const { return m_upper; }
  double length() const { return m_upper - m_lower; }
  double tolerance() const { return m_tol; }
  void setTolerance(double tol) { m_tol = tol; }
  // False for an interval never set (an empty curve's).
  bool isBounded() const { return m_bounded; }
  bool contains(double value) const {
    return m_bounded && value >= m_lower - m_tol && value <= m_upper + m_tol;
  }

 private:
  double m_lower = 0.0;
  double m_upper = 0.0;
  double m_tol = 1e-12;
  bool m_bounded = false;
};
