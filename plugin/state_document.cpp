// The saved state: one line of JSON naming every parameter with its plain value, stored as a counted string.
// Restoring reads the document by parameter name, so a state survives parameters being added or reordered.
// Only a JSON object is a document: any other text (one that does not parse, or a number, string or array,
// as the bytes of an older byte-layout chunk may read) goes to the byte-layout reader, which applies it only
// when the bytes can be that layout.
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "framework/trace.h"
#include "plugin/product_ids.h"
#include "plugin/tarvik_orvo.h"

bool TarvikOrvo::SerializeState(StateChunk& chunk) {
  IPlugLockGuard guard(*this);
  nlohmann::json params = nlohmann::json::array();
  for (int32_t i = 0; i < ParamCount(); ++i) {
    const PluginParam& param = *ParamAt(i);
    params[static_cast<size_t>(i)] = {{"name", param.Name()}, {"value", param.Value()}};
    TracePoint("TarvikOrvo::SerializeState", 220, "%d %s %f", i, param.Name(), param.Value());
  }
  nlohmann::json document;
  document["version"] = kProductVersionText;
  document["params"] = std::move(params);
  // A name that is not valid UTF-8 is written with replacement characters instead of failing the save.
  chunk.AppendString(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return chunk.Length() > 0;
}

int32_t TarvikOrvo::RestoreState(const StateChunk& chunk, int32_t start) {
  IPlugLockGuard guard(*this);
  std::string text;
  const int32_t position = chunk.ReadString(start, &text);
  if (!RestoreDocument(text, DocumentCheck::kLenient)) return UnserializeParams(chunk, start);
  return position;
}

bool TarvikOrvo::RestoreDocument(const std::string& text, DocumentCheck check) {
  IPlugLockGuard guard(*this);
  const bool strict = check == DocumentCheck::kStrict;
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) return false;

  // Work on a copy of the values and apply them together, so a restore never stops half-way.
  std::vector<double> values;
  for (int32_t i = 0; i < ParamCount(); ++i) values.push_back(ParamAt(i)->Value());
  static const nlohmann::json kNoEntries = nlohmann::json::array();
  const auto params = document.find("params");
  const bool hasParams = params != document.end() && params->is_array();
  if (strict && !hasParams) return false;
  for (const nlohmann::json& entry : hasParams ? *params : kNoEntries) {
    // find answers end() for an entry that is not an object.
    const auto name = entry.find("name");
    const auto value = entry.find("value");
    const bool sound = name != entry.end() && name->is_string() && value != entry.end() &&
                       value->is_number() && (!strict || std::isfinite(value->get<double>()));
    if (!sound) {
      if (strict) return false;
      continue;
    }
    const std::string& entryName = name->get_ref<const std::string&>();
    for (int32_t i = 0; i < ParamCount(); ++i) {
      const PluginParam& param = *ParamAt(i);
      if (entryName == param.Name()) values[static_cast<size_t>(i)] = param.Clamp(value->get<double>());
    }
  }
  for (int32_t i = 0; i < ParamCount(); ++i) ParamAt(i)->SetValue(values[static_cast<size_t>(i)]);
  NotifyAllParametersChanged(kChangeFromRestore);
  return true;
}
