// A strict JSON reader of its own for the fuzz targets' judgements, written apart from the library the
// effect parses with: whether a text is exactly one JSON object (RFC 8259; well-formed UTF-8, no lone
// surrogate escape, every number finite as a double, an optional leading byte-order mark), and the
// {"name": string, "value": number} entries of its "params" array when it is.
#pragma once
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace json_check {

struct Entry {
  std::string name;
  double value;
};

// The result of reading a text: whether it is one object, and the parameter entries in document order.
struct Reading {
  bool judged = true;  // false for nesting deeper than this reader follows (kMaxDepth)
  bool object = false;
  std::vector<Entry> params;
};

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  Reading Read() {
    Reading reading;
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    Blank();
    if (Peek() != '{') return reading;
    if (!Object(0, &reading.params)) {
      reading.judged = !tooDeep_;
      reading.params.clear();
      return reading;
    }
    Blank();
    reading.object = i_ == s_.size();
    if (!reading.object) reading.params.clear();
    return reading;
  }

 private:
  // One value kind as seen by its container.
  enum class Kind { kObject, kArray, kString, kNumber, kOther };

  int Peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool Take(char c) {
    if (Peek() != static_cast<unsigned char>(c)) return false;
    ++i_;
    return true;
  }

  // The members of an object, each handed to member with the reader just before its value; member reads
  // the value.
  bool Members(const std::function<bool(const std::string& key)>& member) {
    if (!Take('{')) return false;
    return Sequence('}', [&] {
      std::string key;
      if (!String(&key)) return false;
      Blank();
      if (!Take(':')) return false;
      Blank();
      return member(key);
    });
  }

  // Items separated by commas up to close (the opening character already taken), each read by item.
  bool Sequence(char close, const std::function<bool()>& item) {
    Blank();
    if (Take(close)) return true;
    for (;;) {
      Blank();
      if (!item()) return false;
      Blank();
      if (Take(close)) return true;
      if (!Take(',')) return false;
    }
  }

  // An object at depth; at depth 0 the "params" member's entries go to params (the last "params" wins).
  bool Object(int depth, std::vector<Entry>* params) {
    return Members([&](const std::string& key) {
      if (depth > 0 || key != "params") return Value(depth + 1, nullptr, nullptr, nullptr);
      params->clear();
      return Peek() == '[' ? ParamsArray(params) : Value(depth + 1, nullptr, nullptr, nullptr);
    });
  }

  // The top-level "params" array: each element that is an object with a string "name" and a number "value"
  // (the last of each key counting) is an entry.
  bool ParamsArray(std::vector<Entry>* params) {
    Take('[');
    return Sequence(
        ']', [&] { return Peek() == '{' ? EntryObject(params) : Value(2, nullptr, nullptr, nullptr); });
  }

  bool EntryObject(std::vector<Entry>* params) {
    std::optional<std::string> name;
    std::optional<double> value;
    const bool read = Members([&](const std::string& key) {
      Kind kind;
      std::string text;
      double number = 0.0;
      if (!Value(3, &kind, &text, &number)) return false;
      if (key == "name") name = kind == Kind::kString ? std::optional<std::string>(text) : std::nullopt;
      if (key == "value") value = kind == Kind::kNumber ? std::optional<double>(number) : std::nullopt;
      return true;
    });
    if (read && name && value) params->push_back({*name, *value});
    return read;
  }

  bool Value(int depth, Kind* kind, std::string* text, double* number) {
    if (depth > kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    Kind k = Kind::kOther;
    std::string ignored;
    double n = 0.0;
    bool ok = false;
    std::vector<Entry> none;
    switch (Peek()) {
      case '{':
        k = Kind::kObject;
        ok = Object(depth, &none);
        break;
      case '[':
        k = Kind::kArray;
        ok = Array(depth);
        break;
      case '"':
        k = Kind::kString;
        ok = String(text ? text : &ignored);
        break;
      case 't':
        ok = Literal("true");
        break;
      case 'f':
        ok = Literal("false");
        break;
      case 'n':
        ok = Literal("null");
        break;
      default:
        k = Kind::kNumber;
        ok = Number(&n);
    }
    if (kind) *kind = k;
    if (number) *number = n;
    return ok;
  }

  bool Array(int depth) {
    Take('[');
    return Sequence(']', [&] { return Value(depth + 1, nullptr, nullptr, nullptr); });
  }

  bool Literal(const char* word) {
    const std::string w(word);
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }

  bool Digits() {
    const size_t from = i_;
    while (Peek() >= '0' && Peek() <= '9') ++i_;
    return i_ > from;
  }

  bool Number(double* out) {
    const size_t from = i_;
    Take('-');
    if (Take('0')) {
    } else if (Peek() >= '1' && Peek() <= '9') {
      Digits();
    } else {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Peek() == 'e' || Peek() == 'E') {
      ++i_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    *out = std::strtod(s_.substr(from, i_ - from).c_str(), nullptr);
    return std::isfinite(*out);
  }

  static void Append(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | cp >> 6);
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | cp >> 12);
      *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | cp >> 18);
      *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Hex4(uint32_t* out) {
    if (i_ + 4 > s_.size()) return false;
    *out = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return false;
      *out = *out << 4 | static_cast<uint32_t>(d);
    }
    return true;
  }

  // One well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF), copied.
  bool Utf8(std::string* out) {
    const int b0 = Peek();
    int extra = 0, lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    *out += s_[i_++];
    for (int k = 0; k < extra; ++k) {
      const int b = Peek();
      if (b < lo || b > hi) return false;
      *out += s_[i_++];
      lo = 0x80;
      hi = 0xBF;
    }
    return true;
  }

  bool String(std::string* out) {
    out->clear();
    if (!Take('"')) return false;
    for (;;) {
      const int c = Peek();
      if (c < 0x20) return false;  // the end of the text, or a raw control character
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c >= 0x80) {
        if (!Utf8(out)) return false;
        continue;
      }
      ++i_;
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      const int e = Peek();
      ++i_;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          *out += static_cast<char>(e);
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (!Take('\\') || !Take('u') || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          Append(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  // Deeper nesting is left unjudged rather than followed, which keeps this reader's stack bounded.
  static constexpr int kMaxDepth = 2000;
  const std::string& s_;
  size_t i_ = 0;
  bool tooDeep_ = false;
};

inline Reading Read(const std::string& text) { return Reader(text).Read(); }

}  // namespace json_check
