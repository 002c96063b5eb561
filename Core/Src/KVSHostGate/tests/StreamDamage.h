// The damage walk of a platform object's stream: every truncation and every one-byte flip of a valid
// stream, each read by a fresh object.
#pragma once

#include <KvTyp/KvTypStream.h>
#include <KvsPtr.h>

#include <vector>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// make() gives a fresh object (a pointer-like holder with read(IKvsStream*)), stream() an empty stream
// of the right mode and expectUntouched(object) checks that the object is still as made. A truncation
// must be refused; a refused read, truncated or flipped, must leave the object untouched.
template <class Make, class MakeStream, class ExpectUntouched>
void ExpectStreamDamageRefusedOrWhole(const std::vector<BYTE>& bytes, Make make, MakeStream stream,
                                      ExpectUntouched expectUntouched) {
  const DWORD size = static_cast<DWORD>(bytes.size());
  for (DWORD at = 0; at < size; ++at) {
    SCOPED_TRACE(at);
    auto damaged = make();
    MObjPtr<IKvsStream> part = stream();
    part->setStreamRawData(bytes.data(), at);
    EXPECT_TRUE(FAILED(damaged->read(part)));
    expectUntouched(damaged);
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    auto flippedObject = make();
    MObjPtr<IKvsStream> whole = stream();
    whole->setStreamRawData(flipped.data(), size);
    if (FAILED(flippedObject->read(whole))) expectUntouched(flippedObject);
  }
}

}  // namespace kvs::testing::gate
