// The host's view that the editor's window is embedded in, as the editor sees it: the host's own modifier
// state, a new size for the view, and the offer of a click on a parameter's control (the host may take it,
// to show its automation menu, say). The host adapter's view container implements it; the editor holds one
// only while its window is open inside the host's view. The results are the host's: 0 is success, and for
// ParameterMouseDown means the host took the click.
#pragma once

#include <cstdint>

class IHostView {
 public:
  virtual int32_t GetModifiers(uint32_t* modifiers) const = 0;
  virtual int32_t SetViewSize(float vertical, float horizontal) = 0;
  virtual int32_t ParameterMouseDown(const char* id, uint32_t modifiers) = 0;

 protected:
  // Never deleted through this interface: the adapter owns what implements it.
  ~IHostView() = default;
};
