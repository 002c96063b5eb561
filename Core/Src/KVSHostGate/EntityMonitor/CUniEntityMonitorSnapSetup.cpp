// The host's object-snap variables for one input pass, from the options' mode bits, and their exact
// restore after it.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/KvMonitorFunctions.h>
#include <Styles/KvGetSysVarInt.h>

#include <KvsContext.h>

namespace {

// The platform default parameter that adds the Nearest snap to the user's.
constexpr std::int32_t kNearestParam = 1038;
constexpr std::int32_t kOsnapOff = 0x4000;     // OSMODE: running snaps suspended
constexpr std::int32_t kOsnapNearest = 0x200;  // OSMODE: Nearest
constexpr std::int32_t kAutosnapMarker = 0x4;  // AUTOSNAP: snap marker on
constexpr std::int32_t kAutosnapTooltip = 0x10;
constexpr std::int32_t kAutosnapShown = 0x14;  // AUTOSNAP: marker and tooltip

}  // namespace

void CUniEntityMonitor::SetUpPassSnaps(PassSnaps& snaps) const {
  snaps = PassSnaps();
  snaps.osmode = KvGetSysVarInt(u"OSMODE");
  snaps.autosnap = KvGetSysVarInt(u"AUTOSNAP");
  const std::uint32_t mode = m_options.mode;
  const std::int32_t osmode = m_options.osmode;
  const std::int32_t autosnap = m_options.autosnap;
  if (mode & EM_MODE_EXACT_OSNAP) {
    snaps.restoreValues = true;
    KvSetSysVarInt(u"OSMODE", osmode);
    KvSetSysVarInt(u"AUTOSNAP", autosnap);
  } else if (mode & EM_MODE_ADD_OSNAP) {
    snaps.restoreValues = true;
    KvSetSysVarInt(u"OSMODE", (snaps.osmode | osmode) & ~kOsnapOff);
    KvSetSysVarInt(u"AUTOSNAP", autosnap | kAutosnapShown | snaps.autosnap);
  } else if ((mode & EM_MODE_FALLBACK_OSNAP) &&
             (!(snaps.autosnap & kAutosnapTooltip) || snaps.osmode == 0 || (snaps.osmode & kOsnapOff))) {
    snaps.restoreValues = true;
    KvSetSysVarInt(u"OSMODE", osmode);
    KvSetSysVarInt(u"AUTOSNAP", autosnap | kAutosnapShown);
  } else if (!(mode & EM_MODE_KEEP_USER_OSNAP)) {
    if (!(snaps.autosnap & kAutosnapMarker)) {
      snaps.addedAutosnap = kAutosnapMarker;
      KvSetSysVarInt(u"AUTOSNAP", snaps.autosnap | kAutosnapMarker);
    }
    if (!(snaps.osmode & kOsnapNearest) && gpKvDefParamManager && GetDefParam(kNearestParam, 0x8000, 0)) {
      snaps.addedOsmode = kOsnapNearest;
      KvSetSysVarInt(u"OSMODE", snaps.osmode | kOsnapNearest);
    }
  }
}

void CUniEntityMonitor::RestorePassSnaps(const PassSnaps& snaps) {
  if (snaps.restoreValues) {
    KvSetSysVarInt(u"OSMODE", snaps.osmode);
    KvSetSysVarInt(u"AUTOSNAP", snaps.autosnap);
    return;
  }
  // Only the bits this pass added go, and only while they are still set.
  if (snaps.addedAutosnap) {
    const std::int32_t autosnap = KvGetSysVarInt(u"AUTOSNAP");
    if (autosnap & snaps.addedAutosnap) KvSetSysVarInt(u"AUTOSNAP", autosnap & ~snaps.addedAutosnap);
  }
  if (snaps.addedOsmode) {
    const std::int32_t osmode = KvGetSysVarInt(u"OSMODE");
    if (osmode & snaps.addedOsmode) KvSetSysVarInt(u"OSMODE", osmode & ~snaps.addedOsmode);
  }
}
