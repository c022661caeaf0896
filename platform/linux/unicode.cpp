// UTF-8 to UTF-16. Well-formed means the shortest form, no surrogate code points and nothing above U+10FFFF.
#include "platform/win32_gdi.h"

namespace {

// Decodes one sequence at text[i]; returns its length, or 0 when it is ill-formed (then *code is U+FFFD).
int DecodeOne(const unsigned char* text, int left, char32_t* code) {
  unsigned char lead = text[0];
  *code = 0xFFFD;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  int length = 0;
  char32_t value = 0, minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((text[k] & 0xC0) != 0x80) return 0;
    value = value << 6 | (text[k] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
  *code = value;
  return length;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int count, LPWSTR out, int outCount) {
  if (codePage != CP_UTF8 || !text || outCount < 0 || (outCount > 0 && !out)) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int length = 0;
  if (count < 0) {
    while (bytes[length] != 0) ++length;
    ++length;  // the terminating zero is converted too
  } else {
    length = count;
  }
  if (length == 0) return 0;
  int written = 0;
  for (int i = 0; i < length;) {
    char32_t code = 0;
    int used = DecodeOne(bytes + i, length - i, &code);
    if (used == 0) {
      if (flags & MB_ERR_INVALID_CHARS) return 0;
      used = 1;
    }
    i += used;
    int units = code >= 0x10000 ? 2 : 1;
    if (outCount > 0) {
      if (written + units > outCount) return 0;  // the buffer is too small
      if (units == 2) {
        out[written] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
        out[written + 1] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        out[written] = static_cast<WCHAR>(code);
      }
    }
    written += units;
  }
  return written;
}
