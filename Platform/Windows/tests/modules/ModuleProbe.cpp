// A loadable module for the module-table tests: one plain export and static data to locate.
extern "C" {

__attribute__((visibility("default"))) char g_ModuleProbeData = 1;

__attribute__((visibility("default"))) int ModuleProbeAnswer() {
  return 42 + g_ModuleProbeData - 1;
}

}  // extern "C"
