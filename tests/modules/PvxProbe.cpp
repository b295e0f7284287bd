// A plug-in module for the loader tests: two builds of this file, in two
// folders, answer different ids under one file name.
extern "C" int PvxProbeId() { return PVXPROBE_ID; }
