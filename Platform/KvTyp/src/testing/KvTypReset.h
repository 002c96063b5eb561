// The KvTyp layer's per-test reset: its managers back to their defaults and into the globals.
#pragma once

#include <string>
#include <vector>

namespace kvs::standin::kvtyp {

// Registers the KvTyp reset under the test main, once; does nothing in programs. Every manager call
// and every test accessor calls it first.
void EnsureReset();

// The end check of the context's settings objects: one line when the test left any unreleased.
std::vector<std::string> UnreleasedSettings();
// Takes the objects alive now as the baseline of the next test (the KvTyp reset).
void ResetSettingsBaseline();
// Forgets the text outline export's script and calls (src/module/KvTypShxText.cpp).
void ResetShxText();

}  // namespace kvs::standin::kvtyp
