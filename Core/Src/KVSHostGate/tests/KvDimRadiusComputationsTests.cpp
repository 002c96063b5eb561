// The jogged radius, diameter and three-point angular computations of the dimension write.
#include "Dimensions/KvDbDimensionExchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvdim::MeasuredCircle;

std::string Show(const KvGePoint3d& p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return out.str();
}

void ExpectPoint(const KvGePoint3d& actual, const KvGePoint3d& expected, const char* what) {
  EXPECT_LE(actual.distanceTo(expected), 1e-9)
      << what << ": " << Show(actual) << " instead of " << Show(expected);
}

// The default text height and gap give k x (2.5 / 2 + 0.625) = 1.875 k.
TEST(KvDimRadiusComputations, JoggedRadius) {
  const double w = std::asin(1.875 / 20.0);
  struct Row {
    const char* name;
    KvGePoint3d centre, chord, jog, overrideCentre;
    std::optional<MeasuredCircle> circle;
    double scale, gap;
    KvGePoint3d wantCentre, wantChord, wantJog, wantOverride;
  } rows[] = {
      // clang-format off
      {"a circle gives the centre and radius; the chord turns away from the override centre",
       {5, 5, 0}, {9, 9, 0}, {4, 0, 0}, {20, 0, 0}, MeasuredCircle{{0, 0, 0}, 10.0}, 1.0, 0.625,
       {0, 0, 0}, {10 * std::cos(w), 10 * std::sin(w), 0}, {4 * std::cos(w), 4 * std::sin(w), 0}, {20, 0, 0}},
      {"another geometry with the jog on the chord line: the radius from the points, turned the other way",
       {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {0, -20, 0}, std::nullopt, 1.0, 0.625,
       {0, 0, 0}, {10 * std::sin(w), -10 * std::cos(w), 0}, {5 * std::sin(w), -5 * std::cos(w), 0}, {0, -20, 0}},
      {"another geometry with the jog off the chord line: written unchanged",
       {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {0, -20, 0}, std::nullopt, 1.0, 0.625,
       {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {0, -20, 0}},
      {"an override centre too near (negative gap, scale 2) is pushed out and the chord turns 90 degrees",
       {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {1, 0, 0}, MeasuredCircle{{0, 0, 0}, 10.0}, 2.0, -0.625,
       {0, 0, 0}, {0, 10, 0}, {0, 4, 0}, {3.75, 0, 0}},
      {"an override centre on the centre goes out along normal x direction, the chord turned back by 90 degrees",
       {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {0, 0, 0}, MeasuredCircle{{0, 0, 0}, 10.0}, 1.0, 0.625,
       {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {0, 1.875, 0}},
      {"an override centre on the centre at scale 0 still gives finite points",
       {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {0, 0, 0}, MeasuredCircle{{0, 0, 0}, 10.0}, 0.0, 0.625,
       {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {0, 0, 0}},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvdim::JoggedRadiusIn in;
    in.centre = row.centre;
    in.chordPoint = row.chord;
    in.jogPoint = row.jog;
    in.overrideCentre = row.overrideCentre;
    in.direction = {1, 0, 0};
    in.normal = {0, 0, 1};
    in.circle = row.circle;
    in.scale = row.scale;
    in.gap = row.gap;
    in.textHeight = 2.5;
    const kvdim::JoggedRadiusOut out = kvdim::ComputeJoggedRadius(in);
    ExpectPoint(out.centre, row.wantCentre, "centre");
    ExpectPoint(out.chordPoint, row.wantChord, "chord point");
    ExpectPoint(out.jogPoint, row.wantJog, "jog point");
    ExpectPoint(out.overrideCentre, row.wantOverride, "override centre");
  }
}

// DIMTXT 2.5 and DIMGAP 0.625 lower the text point by 1.875 k.
TEST(KvDimRadiusComputations, Diameter) {
  const KvGeVector3d u = KvGeVector3d(1, 0.5, 0).normal();
  struct Row {
    const char* name;
    KvGePoint3d chord, farChord, text;
    std::optional<MeasuredCircle> circle;
    double arrowSize;
    KvGePoint3d wantChord, wantFar, wantText;
    double wantLeader;
  } rows[] = {
      // clang-format off
      {"a chord through the circle's centre stays; text inside: no leader", {3, 4, 0}, {-3, -4, 0}, {1, 1, 0},
       MeasuredCircle{{0, 0, 0}, 5.0}, 2.5, {3, 4, 0}, {-3, -4, 0}, {1, 1, 0}, 0.0},
      {"a chord off the centre is laid through it, the text follows; leader to the lowered text's vertical",
       {4, 0, 0}, {0, 0, 0}, {6, 1, 0}, MeasuredCircle{{0, 0, 0}, 5.0}, 0.5, {5, 0, 0}, {-5, 0, 0}, {7, 1, 0}, 2.0},
      {"the leader is at least twice the scaled arrow", {4, 0, 0}, {0, 0, 0}, {6, 1, 0},
       MeasuredCircle{{0, 0, 0}, 5.0}, 2.5, {5, 0, 0}, {-5, 0, 0}, {7, 1, 0}, 5.0},
      {"a vertical chord never meets the vertical line: the leader reaches the lowered text point",
       {0, 5, 0}, {0, -5, 0}, {8, 0, 0}, std::nullopt, 0.5, {0, 5, 0}, {0, -5, 0}, {8, 0, 0},
       std::hypot(8.0, 6.875)},
      {"chord points that coincide are laid along x plus half y", {2, 2, 0}, {2, 2, 0}, {1, 2, 0},
       MeasuredCircle{{0, 0, 0}, 5.0}, 2.5, KvGePoint3d(0, 0, 0) + u * 5.0, KvGePoint3d(0, 0, 0) - u * 5.0,
       KvGePoint3d(-1, 0, 0) + u * 5.0, 0.0},
      {"no circle, text inside: unchanged and no leader", {5, 0, 0}, {-5, 0, 0}, {1, 2, 0}, std::nullopt, 2.5,
       {5, 0, 0}, {-5, 0, 0}, {1, 2, 0}, 0.0},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvdim::DiameterIn in;
    in.chordPoint = row.chord;
    in.farChordPoint = row.farChord;
    in.textPosition = row.text;
    in.circle = row.circle;
    in.scale = 1.0;
    in.gap = 0.625;
    in.textHeight = 2.5;
    in.arrowSize = row.arrowSize;
    const kvdim::DiameterOut out = kvdim::ComputeDiameter(in);
    ExpectPoint(out.chordPoint, row.wantChord, "chord point");
    ExpectPoint(out.farChordPoint, row.wantFar, "far chord point");
    ExpectPoint(out.textPosition, row.wantText, "text position");
    EXPECT_NEAR(out.leaderLength, row.wantLeader, 1e-9);
  }
}

TEST(KvDimRadiusComputations, ThreePointAngularSidesAndJust) {
  struct Row {
    const char* name;
    KvGePoint3d arcPoint;
    KvGeVector3d normal;
    bool exchanges;
  } rows[] = {
      {"arc between the points", {7, 7, 0}, {0, 0, 1}, false},
      {"arc on the far side", {-7, -7, 0}, {0, 0, 1}, true},
      {"arc between the points seen from below", {7, 7, 0}, {0, 0, -1}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kvdim::ThreePointAngularExchanges({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, row.arcPoint, row.normal),
              row.exchanges);
  }
  struct Just {
    bool exchanged;
    std::int32_t first, second, just;
  } justs[] = {
      {false, 0, 5, 4}, {false, 2, 5, 4}, {false, 12, 5, 4}, {false, 14, 5, 4}, {false, 1, 0, 3},
      {true, 0, 1, 4},  {true, 5, 2, 3},  {true, 5, 12, 3},  {true, 5, 14, 3},  {true, 5, 0, 3},
  };
  for (const Just& row : justs)
    EXPECT_EQ(kvdim::ThreePointAngularJust(row.exchanged, row.first, row.second), row.just)
        << row.exchanged << " " << row.first << " " << row.second;
}

}  // namespace KVS_UNITY_ID
}  // namespace
