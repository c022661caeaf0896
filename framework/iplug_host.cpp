// Identifying the host application by its name.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "framework/iplug_base.h"
#include "framework/trace.h"

namespace {
struct HostName {
  const char* fragment;
  int32_t code;
};

// Examined in this order; the first fragment found anywhere in the lower-cased name decides, so a name that
// holds two of them takes the earlier one.
constexpr HostName kHostNames[] = {
    {"cubase", 3},      {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},    {"samplitude", 8},  {"fruity", 7},
    {"live", 9},        {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},      {"garageband", 22}, {"forte", 15},
    {"chainer", 16},    {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},  {"logic", 21},      {"digital", 23},
    {"audiomulch", 25}, {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},    {"ardour", 28},     {"openmpt", 30},
    {"renoise", 29},    {"standalone", 24}, {"wavelab", 31},
};
}  // namespace

int32_t IPlugBase::HostIdFromName(const char* name) {
  char lower[256] = {};
  if (name != nullptr) {
    for (size_t i = 0; i < sizeof lower - 1 && name[i] != '\0'; ++i)
      lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  for (const HostName& host : kHostNames)
    if (std::strstr(lower, host.fragment) != nullptr) return host.code;
  return 0;
}

void IPlugBase::VersionText(int32_t version, char* out) {
  std::snprintf(out, 32, "v%d.%d.%d", (version >> 16) & 0xffff, (version >> 8) & 0xff, version & 0xff);
}

void IPlugBase::SetHost(const char* name, int32_t version) {
  hostId = HostIdFromName(name);
  hostVersion = version;
  char versionText[32];
  VersionText(version, versionText);
  TracePoint("IPlugBase::SetHost", 420, "host_%sknown:%s:%s", hostId == 0 ? "un" : "",
             name != nullptr ? name : "", versionText);
}
