// The host adapter's plug-in class: IPlugBase bound to the AAX host. The plug-in class derives from it.
#pragma once

#include <cstdint>

#include "framework/iplug_base.h"
#include "platform/win32.h"

class IPlugAAX : public IPlugBase {
 public:
  // The instance handle and the last argument are not used; the rest go to IPlugBase unchanged, with the
  // interface code of this adapter.
  IPlugAAX(HINSTANCE /*instance*/, int32_t paramCount, const char* channelString, int32_t presetCount,
           const char* effectName, const char* productName, const char* manufacturerName,
           int32_t vendorVersion, int32_t uniqueId, int32_t manufacturerId, int32_t latency, bool doesMidi,
           bool reservedFlag1, bool reservedFlag2, int32_t /*unused*/)
      : IPlugBase(paramCount, channelString, presetCount, effectName, productName, manufacturerName,
                  vendorVersion, uniqueId, manufacturerId, latency, doesMidi, reservedFlag1, reservedFlag2,
                  kApiAAX) {}
};
