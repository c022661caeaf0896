/*
 * Number helpers behind the numeric display delegates: a value is printed with two decimals, cut
 * to a character limit, read back with stream extraction, and narrowed to int32 only after a range
 * check.
 */
#include "aax/aax_display.h"

#include <cstdio>
#include <limits>
#include <sstream>

namespace aax_display {

std::string FormatNumber(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string LimitNumberText(std::string text, int32_t limit) {
  const size_t m = limit < 0 ? 0 : static_cast<size_t>(limit);
  if (text.size() > m) text.resize(m);
  // For example "123.45" at limit 4 is cut to "123." and then shown as "123".
  if (m > 0 && text.size() == m && text.back() == '.') text.pop_back();
  return text;
}

bool ParseNumber(const std::string& text, double* value) {
  std::istringstream stream(text);
  double number = 0.0;
  stream >> number;
  *value = stream.fail() ? 0.0 : number;
  return !stream.fail();
}

bool ToInt32(double number, int32_t* value) {
  // Numbers outside the int32 range have no truncation; they do not convert.
  if (!(number > double(std::numeric_limits<int32_t>::min()) - 1.0 &&
        number < double(std::numeric_limits<int32_t>::max()) + 1.0)) {
    *value = 0;
    return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

}  // namespace aax_display
