// Every shared core header compiles into a program that has no host stand-in.

#include <IKvEntityMonitor.h>
#include <IKvNativeGate.h>
#include <IKvObjects.h>
#include <IKvDocuments.h>
#include <IKvStyles.h>
#include <ikavrix.h>
#include <KVSGeometry.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvsContext.h>
#include <KvsCString.h>
#include <KvsDefaults.h>
#include <KvsIds.h>
#include <KvsMap.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <kvstempl.h>

#include <gtest/gtest.h>

#if __has_include(<AcDb.h>) || __has_include(<Host/AcDb.h>)
#error "the host stand-in's headers are reachable from the configuration tool's include path"
#endif

// The includes above do most of the checking, because a header that needs the host's headers fails
// the build before any test runs; the body adds a runtime check that a block constructed with
// false reports itself not valid.
TEST(ToolHeaders, CompileWithoutHost) {
  kvsBoundBlock block(false);
  EXPECT_FALSE(block.isValid());
}
