/*
 * Answers the host's queries about an effect instance from the parameter manager, and gives the
 * plug-in layer its instance field. Queries that name a parameter look it up in the manager and
 * mostly answer kNoSuchParameter when nothing matches, writing outputs only through non-null
 * pointers. Value changes take two paths: SetPosition and SetPositionRelative ask the host through
 * the parameter, while UpdatePosition and UpdatePositionRelative pass the confirmed value to
 * ApplyHostValue, which stores it and counts the change. Initialise builds the host wrappers and
 * lets DefineHostParameters fill the manager; Uninitialise clears the manager and drops the
 * wrappers.
 */
#include "aax/aax_effect_parameters.h"

#include <cstring>
#include <limits>
#include <string>

#include "aax/aax_module_state.h"

namespace {

constexpr uint32_t kPreviewNotification = 0x41535076;  // "ASPv"
// MasterBypassId reports this identifier only while the manager holds a parameter under it.
constexpr const char* kMasterBypassId = "MasterBypassID";
constexpr const char* kPreviewId = "PreviewID";

// Keeps relative moves inside the normalised range 0 to 1.
double Clamp01(double n) { return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n); }

}  // namespace

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::QueryInterface(const AAX_Uid& iid, void** out) {
  if (!out) return aax_status::kNoInterface;
  *out = nullptr;
  // Both effect-parameters ids hand out the same pointer; a reference is added only on a match.
  if (iid == aax_uid::kEffectParameters || iid == aax_uid::kEffectParameters2) {
    *out = static_cast<AAX_IEffectParameters*>(this);
  } else if (iid == aax_uid::kRoot) {
    *out = static_cast<AAX_IUnknown*>(this);
  } else {
    return aax_status::kNoInterface;
  }
  AddRef();
  return aax_status::kOk;
}

uint32_t AAX_CEffectParameters::AddRef() { return ++references_; }

uint32_t AAX_CEffectParameters::Release() {
  // The count starts at 1 from construction, so the creator's reference is the one whose Release
  // destroys the object.
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

AAX_Result AAX_CEffectParameters::Initialise(AAX_IUnknown* hostController) {
  controller = std::make_unique<AAX_VController>(hostController);
  automation = std::make_unique<AAX_VAutomationDelegate>(hostController);
  hostTransport = std::make_unique<AAX_VTransport>(hostController);
  // The manager already has its automation delegate while the hook creates the host parameters.
  parameters.SetAutomationDelegate(automation.get());
  const AAX_Result result = DefineHostParameters();
  AAX_CString bypass;
  int32_t count = 0;
  MasterBypassId(&bypass);
  ParameterCount(&count);
  // The hook's status is the result; the wrappers stay in place even when it fails.
  return result;
}

AAX_Result AAX_CEffectParameters::Uninitialise() {
  // The manager is detached from the automation wrapper before that wrapper is destroyed, so it
  // keeps no pointer to a freed delegate.
  parameters.Clear();
  parameters.SetAutomationDelegate(nullptr);
  automation.reset();
  hostTransport.reset();
  controller.reset();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::Notify(uint32_t type, const void* data, uint32_t size) {
  // Only the preview notification with at least four bytes of payload is acted on; anything else
  // still answers kOk.
  if (type != kPreviewNotification || !data || size < sizeof(int32_t)) return aax_status::kOk;
  if (AAX_IParameter* preview = parameters.Find(kPreviewId)) {
    int32_t flag = 0;
    // memcpy reads the flag without needing an int32-aligned payload; a nonzero flag requests
    // position 1.0, zero requests 0.0.
    std::memcpy(&flag, data, sizeof flag);
    preview->SetNormalisedValue(flag != 0 ? 1.0 : 0.0);
  }
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterCount(int32_t* count) const {
  if (!count) return aax_status::kHostObjectMissing;
  *count = parameters.Count();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::MasterBypassId(AAX_IString* id) const {
  if (!id) return aax_status::kConversionFailed;
  id->Set(parameters.Find(kMasterBypassId) ? kMasterBypassId : "");
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::IsAutomatable(const char* id, bool* automatable) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (automatable) *automatable = p ? p->Automatable() : false;
  return p ? aax_status::kOk : aax_status::kNoSuchParameter;
}

AAX_Result AAX_CEffectParameters::StepCount(const char* id, int32_t* steps) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // The host takes the count as a positive int32: no steps at all is as unusable as too many.
  const uint32_t count = p->StepCount();
  // For example a parameter with 0 steps, or 3000000000, fails and leaves steps untouched.
  if (count == 0 || count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return aax_status::kStepCountOutOfRange;
  if (steps) *steps = static_cast<int32_t>(count);
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterName(const char* id, AAX_IString* name) const {
  if (!name) return aax_status::kConversionFailed;
  const AAX_IParameter* p = parameters.Find(id);
  // An unknown identifier gives an empty name with kOk, unlike the other per-parameter queries.
  name->Set(p ? p->Name().Get() : "");
  return aax_status::kOk;
}

// Of the name's lines, the longest that fits (the first of equal lengths); otherwise the name cut short.
AAX_Result AAX_CEffectParameters::ParameterNameWithin(const char* id, AAX_IString* name,
                                                      int32_t length) const {
  if (!name) return aax_status::kConversionFailed;
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) {
    name->Set("");
    return aax_status::kOk;
  }
  const std::string full = p->Name().Get();
  std::string best;
  bool found = false;
  // Each newline-separated line is a candidate, including an empty one after a trailing newline;
  // with "Gain\nG" and length 3, "Gain" is too long and "G" is chosen.
  for (size_t start = 0; start <= full.size();) {
    size_t end = full.find('\n', start);
    if (end == std::string::npos) end = full.size();
    const std::string line = full.substr(start, end - start);
    // The strict greater-than keeps the first of equal-length lines; a negative length lets no
    // line fit.
    if (static_cast<int64_t>(line.size()) <= length && (!found || line.size() > best.size())) {
      best = line;
      found = true;
    }
    start = end + 1;
  }
  // With "Gain\nOutput" and length 2 nothing fits, giving "Ga"; a length below 1 gives an empty
  // name instead of casting a negative count to size_t.
  if (!found) best = length < 1 ? std::string() : full.substr(0, static_cast<size_t>(length));
  name->Set(best.c_str());
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::DefaultPosition(const char* id, double* normalised) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // A null out pointer still reports kOk when the parameter exists, as in the type and orientation
  // queries.
  if (normalised) *normalised = p->DefaultNormalisedValue();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::SetDefaultPosition(const char* id, double normalised) {
  AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  p->SetDefaultFromNormalised(normalised);
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterType(const char* id, int32_t* type) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  if (type) *type = p->Type();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterOrientation(const char* id, int32_t* orientation) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  if (orientation) *orientation = p->Orientation();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterObject(const char* id, AAX_IParameter** parameter) {
  AAX_IParameter* p = parameters.Find(id);
  // The parameter stays owned by the manager and is not reference-counted; an unknown identifier
  // writes null.
  if (parameter) *parameter = p;
  return p ? aax_status::kOk : aax_status::kNoSuchParameter;
}

AAX_Result AAX_CEffectParameters::ParameterIndex(const char* id, int32_t* index) const {
  const int32_t found = parameters.IndexOf(id);
  if (found < 0) return aax_status::kNoSuchParameter;
  if (index) *index = found;
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ParameterIdAt(int32_t index, AAX_IString* id) const {
  const AAX_IParameter* p = parameters.At(index);
  // An out-of-range index writes an empty id; the editor binding walks indices 0 to count-1
  // through this query.
  if (id) id->Set(p ? p->Identifier() : "");
  return p ? aax_status::kOk : aax_status::kNoSuchParameter;
}

AAX_Result AAX_CEffectParameters::ValueInformation(const char*, int32_t, int32_t*) const {
  return aax_status::kNotSupported;
}

AAX_Result AAX_CEffectParameters::PositionFromText(const char* id, double* normalised,
                                                   const AAX_IString& text) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  double position = 0.0;
  // On a failed conversion the output keeps its previous value.
  if (!p->PositionFromText(text.Get(), &position)) return aax_status::kConversionFailed;
  if (normalised) *normalised = position;
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::TextFromPosition(const char* id, double normalised, AAX_IString* text,
                                                   int32_t limit) const {
  const AAX_IParameter* p = parameters.Find(id);
  // The identifier is checked before the text pointer, so an unknown parameter reports
  // kNoSuchParameter even with a null text.
  if (!p) return aax_status::kNoSuchParameter;
  if (!text) return aax_status::kConversionFailed;
  return p->TextFromPosition(normalised, limit, text) ? aax_status::kOk : aax_status::kConversionFailed;
}

AAX_Result AAX_CEffectParameters::ValueText(const char* id, AAX_IString* text, int32_t) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  if (!text) return aax_status::kConversionFailed;
  p->ValueText(text);
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::Position(const char* id, double* normalised) const {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  if (normalised) *normalised = p->NormalisedValue();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::SetPosition(const char* id, double normalised) {
  AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // This only requests the change from the host; the stored value moves when the host answers
  // through UpdatePosition.
  p->SetNormalisedValue(normalised);
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::SetPositionRelative(const char* id, double delta) {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // Relative moves clamp: position 0.9 with delta 0.25 gives 1.15, sent as 1.0.
  return SetPosition(id, Clamp01(p->NormalisedValue() + delta));
}

AAX_Result AAX_CEffectParameters::TouchParameter(const char* id) {
  AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  p->Touch();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(const char* id) {
  AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  p->ReleaseTouch();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::UpdateTouchState(const char*, bool) { return aax_status::kOk; }

AAX_Result AAX_CEffectParameters::UpdatePosition(const char* id, double normalised, int32_t source) {
  // The source is forwarded, but the base ApplyHostValue does not use it.
  return ApplyHostValue(id, normalised, source);
}

AAX_Result AAX_CEffectParameters::UpdatePositionRelative(const char* id, double delta) {
  const AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // Same clamping as SetPositionRelative, but applied as a host-confirmed value with source 0.
  return ApplyHostValue(id, Clamp01(p->NormalisedValue() + delta), 0);
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients() { return aax_status::kOk; }

AAX_Result AAX_CEffectParameters::ChangeCount(int32_t* count) const {
  if (!count) return aax_status::kHostObjectMissing;
  *count = changeCount.load();
  return aax_status::kOk;
}

// An effect without state has no chunks.
AAX_Result AAX_CEffectParameters::ChunkCount(int32_t* count) const {
  // Chunk queries answer as for an empty chunk list: no index is in range, every id is foreign,
  // any record compares equal.
  if (count) *count = 0;
  return aax_status::kOk;
}
AAX_Result AAX_CEffectParameters::ChunkIdAt(int32_t, int32_t* id) const {
  if (id) *id = 0;
  return aax_status::kChunkIndexOutOfRange;
}
AAX_Result AAX_CEffectParameters::MeasureChunk(int32_t, uint32_t* size) const {
  if (size) *size = 0;
  return aax_status::kForeignChunk;
}
AAX_Result AAX_CEffectParameters::FillChunk(int32_t, AAX_ChunkHeader*) const {
  return aax_status::kForeignChunk;
}
AAX_Result AAX_CEffectParameters::LoadChunk(int32_t, const AAX_ChunkHeader*) {
  return aax_status::kForeignChunk;
}
AAX_Result AAX_CEffectParameters::CompareChunk(const AAX_ChunkHeader*, bool* equal) const {
  if (equal) *equal = true;
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::InitInstanceField(int32_t, void* data, uint32_t size) {
  if (data && size) std::memset(data, 0, size);
  return aax_status::kOk;
}

AAX_Result AAX_CEffectParameters::ApplyHostValue(const char* id, double normalised, int32_t) {
  AAX_IParameter* p = parameters.Find(id);
  if (!p) return aax_status::kNoSuchParameter;
  // Only an applied update counts; an unknown identifier leaves changeCount alone.
  p->UpdateNormalisedValue(normalised);
  ++changeCount;
  return aax_status::kOk;
}

int32_t AAX_CParameterManager::IndexOf(const char* identifier) const {
  // Linear scan: Find resolves the identifier, then the index is where the owned pointer matches;
  // an unknown identifier gives -1.
  const AAX_IParameter* wanted = Find(identifier);
  for (int32_t i = 0; wanted && i < Count(); ++i)
    if (ordered_[static_cast<size_t>(i)].get() == wanted) return i;
  return -1;
}

AAX_CIPlugParameters::AAX_CIPlugParameters() { ++AAX_LiveObjects(); }
AAX_CIPlugParameters::~AAX_CIPlugParameters() { --AAX_LiveObjects(); }

AAX_Result AAX_CIPlugParameters::InitInstanceField(int32_t field, void* data, uint32_t size) {
  // The instance field needs room for a pointer; a smaller one falls through to the base and is
  // zeroed.
  if (field == aax_field::kInstance && data && size >= sizeof(void*)) {
    AAX_CIPlugParameters* self = this;
    // The field receives the address of this object, copied bytewise so the destination need not
    // be pointer-aligned.
    std::memcpy(data, &self, sizeof self);
    return aax_status::kOk;
  }
  return AAX_CEffectParameters::InitInstanceField(field, data, size);
}
