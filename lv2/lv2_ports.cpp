/*
 * Maps plug-in parameters onto LV2 control ports: picks the mono or stereo URI by channel count,
 * derives a port symbol from a parameter's name, and turns a host's port value into the
 * parameter's normalised position.
 */
#include "lv2/lv2_ports.h"

#include <cctype>

#include "framework/plugin_param.h"

namespace orvo_lv2 {

const char* PluginUri(int channels) { return channels == 1 ? kMonoUri : kStereoUri; }

std::string PortSymbol(const PluginParam& param) {
  std::string symbol;
  bool gap = false;
  for (const char* c = param.Name(); *c != '\0'; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch) && ch < 0x80) {
      // An underscore is added only between kept characters, so leading and trailing runs vanish:
      // " Dry/Wet " gives "dry_wet".
      if (gap && !symbol.empty()) symbol += '_';
      symbol += static_cast<char>(std::tolower(ch));
      gap = false;
    } else {
      gap = true;
    }
  }
  // A symbol must not start with a digit or be empty.
  if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0]))) symbol.insert(0, "p_");
  return symbol;
}

bool IsToggle(const PluginParam& param) { return param.Kind() == kParamBoolean; }

double PortPosition(const PluginParam& param, float portValue) {
  double plain = portValue;
  // A toggle port value of 0.5 counts as 1.0, and 0 or below as 0.0.
  if (IsToggle(param)) plain = portValue > 0.0f ? 1.0 : 0.0;
  return param.ToNormalised(plain);
}

}  // namespace orvo_lv2
