// The platform events sink interface: its thirty default bodies and its one byte.
#include <KvTyp/KvTypValues.h>
#include <gtest/gtest.h>
#include <ikavrix.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

struct PlainSink final : IKvEventsSink {};

TEST(IKvEventsSink, SlotZeroAnswersTrueAndEveryOtherSlotIsSilentlyNotImplemented) {
  PlainSink sink;
  const KVSVariant value;
  const std::string e_notimpl = Hr(E_NOTIMPL);
  HRESULT verdict = S_FALSE;
  std::vector<SlotRow> rows = {
      {0, [&] { return Flag(sink._slot0()); }, "true"},
      {18, [&] { return Hr(sink.OnSystemEvent(4, nullptr, nullptr)); }, e_notimpl},
      {20, [&] { return Hr(sink.ApplyPendingUpdates()); }, e_notimpl},
      {23,
       [&] {
         const HRESULT hr = sink.ValidateParam(nullptr, nullptr, nullptr, &verdict, value);
         return Hr(hr) + " verdict " + Hr(verdict);  // the verdict is left alone
       },
       e_notimpl + " verdict " + Hr(S_FALSE)},
      {24, [&] { return Hr(sink.OnParamChanged(nullptr, nullptr, value)); }, e_notimpl},
  };
  // The numbered slots, each answering E_NOTIMPL.
  using Slot = HRESULT (IKvEventsSink::*)();
  const std::pair<int, Slot> numbered[] = {
      {1, &IKvEventsSink::_slot1},   {2, &IKvEventsSink::_slot2},   {3, &IKvEventsSink::_slot3},
      {4, &IKvEventsSink::_slot4},   {5, &IKvEventsSink::_slot5},   {6, &IKvEventsSink::_slot6},
      {7, &IKvEventsSink::_slot7},   {8, &IKvEventsSink::_slot8},   {9, &IKvEventsSink::_slot9},
      {10, &IKvEventsSink::_slot10}, {11, &IKvEventsSink::_slot11}, {12, &IKvEventsSink::_slot12},
      {13, &IKvEventsSink::_slot13}, {14, &IKvEventsSink::_slot14}, {15, &IKvEventsSink::_slot15},
      {16, &IKvEventsSink::_slot16}, {17, &IKvEventsSink::_slot17}, {19, &IKvEventsSink::_slot19},
      {21, &IKvEventsSink::_slot21}, {22, &IKvEventsSink::_slot22}, {25, &IKvEventsSink::_slot25},
      {26, &IKvEventsSink::_slot26}, {27, &IKvEventsSink::_slot27}, {28, &IKvEventsSink::_slot28},
      {29, &IKvEventsSink::_slot29},
  };
  for (const auto& [slot, method] : numbered)
    rows.push_back({slot, [&sink, method = method] { return Hr((sink.*method)()); }, e_notimpl});
  EXPECT_EQ(rows.size(), 30u);
  RunSlotTable(rows);
}

TEST(IKvEventsSink, ConstructionSetsItsByteToOne) {
  static_assert(sizeof(IKvEventsSink::m_bSinkFlag) == 1);
  // Over storage that holds something else, so that the byte is seen to be written.
  alignas(PlainSink) unsigned char storage[sizeof(PlainSink)];
  std::fill(std::begin(storage), std::end(storage), 0xCD);
  PlainSink* sink = ::new (storage) PlainSink;
  EXPECT_EQ(sink->m_bSinkFlag, 1);
  sink->~PlainSink();
}

}  // namespace KVS_UNITY_ID
}  // namespace
