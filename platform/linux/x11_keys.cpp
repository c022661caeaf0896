// X key symbols to virtual-key codes. Letters map to their capitals whichever case the map gives, digits to
// themselves; the keypad's digits are left out, as the editor only knows the main row.
#include "platform/linux/x11_keys.h"

#include "platform/win32_user.h"

namespace orvo_user {

namespace {

struct KeyPair {
  uint32_t keysym;
  uint32_t vk;
};

// Key symbol values of the X protocol's keysym encoding.
constexpr KeyPair kNamed[] = {
    {0x0020, VK_SPACE}, {0xFF08, VK_BACK},  {0xFF09, VK_TAB},     {0xFF0D, VK_RETURN},  {0xFF1B, VK_ESCAPE},
    {0xFF50, VK_HOME},  {0xFF51, VK_LEFT},  {0xFF52, VK_UP},      {0xFF53, VK_RIGHT},   {0xFF54, VK_DOWN},
    {0xFF55, VK_PRIOR}, {0xFF56, VK_NEXT},  {0xFF57, VK_END},     {0xFF63, VK_INSERT},  {0xFFFF, VK_DELETE},
    {0xFFE1, VK_SHIFT}, {0xFFE2, VK_SHIFT}, {0xFFE3, VK_CONTROL}, {0xFFE4, VK_CONTROL}, {0xFFE9, VK_MENU},
    {0xFFEA, VK_MENU},
};

}  // namespace

uint32_t VirtualKeyFromKeysym(uint32_t keysym) {
  if (keysym >= '0' && keysym <= '9') return keysym;
  if (keysym >= 'A' && keysym <= 'Z') return keysym;
  if (keysym >= 'a' && keysym <= 'z') return keysym - 'a' + 'A';
  if (keysym >= 0xFFBE && keysym <= 0xFFC9) return VK_F1 + (keysym - 0xFFBE);  // F1..F12
  for (const KeyPair& k : kNamed) {
    if (k.keysym == keysym) return k.vk;
  }
  return 0;
}

}  // namespace orvo_user
