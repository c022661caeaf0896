/*
 * Builds the module's effect description for the host. DescribeEffect adds the names from a
 * newline list and a category, parses the channel string into one processing component per
 * "in-out" layout built by DescribeLayout from a LayoutSetup, then adds the two creation
 * procedures. Every status is ORed into one result, so any non-zero status makes the whole result
 * non-zero, and the effect joins the collection only when nothing failed. RenderAllInstances is
 * each component's process procedure and reaches each instance through the pointer in its instance
 * field.
 */
#include "module/aax_describe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "aax/aax_effect_parameters.h"

namespace {

constexpr uint32_t kCategoryDynamics = 2;
constexpr uint32_t kPackageVersion = 0x10001;

// The channel string "1-1 2-2" yields two layout rows; each list holds one line ending in "\n".
const EffectTexts kEffectTexts{"1-1 2-2", "TarvikOrvo\n", "Tarvik\n", "com.Tarvik.aax.TarvikOrvo"};

// Type ids "EFN<row>" (native) and "EFA<row>" (AudioSuite), one row per described layout.
uint32_t TypeId(char kind, int row) {
  // Packs four bytes, most significant first: TypeId('N', 3) gives 'E','F','N','3'. A row above 9
  // would go past the digits, so callers clamp it.
  return (uint32_t('E') << 24) | (uint32_t('F') << 16) | (uint32_t(uint8_t(kind)) << 8) | uint32_t('0' + row);
}

// Calls f for each line of a list; an empty line or the end of the text ends the list.
template <class F>
void ForEachLine(const char* list, F f) {
  // Example: "A\nB" calls f with "A" then "B", since the last line needs no "\n"; "A\n\nB" stops
  // after "A"; a null or empty list makes no call.
  for (const char* start = list; start && *start != '\0' && *start != '\n';) {
    const char* end = std::strchr(start, '\n');
    const std::string line = end ? std::string(start, end) : std::string(start);
    f(line.c_str());
    if (!end) break;
    start = end + 1;
  }
}

}  // namespace

int32_t StemForChannels(int32_t channels) {
  switch (channels) {
    case 1:
      return 0x00000001;
    case 2:
      return 0x00010002;
    case 3:
      return 0x00020003;
    case 4:
      return 0x00040004;
    case 5:
      return 0x00050005;
    case 6:
      return 0x00060006;
    case 7:
      return 0x00080007;
    case 8:
      return 0x000C0008;
    default:
      return aax_stem::kNone;
  }
}

int32_t DescribeLayout(AAX_VEffectDescriptor& descriptor, const LayoutSetup& setup) {
  int32_t result = 0;
  AAX_VComponentDescriptor& c = *descriptor.NewComponentDescriptor();
  // Each optional field is filled either way: with its node when wanted, else with a 4-byte
  // private-data block under the same field id.
  result |= setup.globalMidiWanted
                ? c.AddMidiNode(aax_field::kGlobalMidi, 2, setup.globalMidiName.c_str(), setup.globalMidiMask)
                : c.AddPrivateData(aax_field::kGlobalMidi, 4, 0);
  result |= setup.midiInputWanted
                ? c.AddMidiNode(aax_field::kMidiIn, 0, setup.midiInputName.c_str(), setup.midiInputMask)
                : c.AddPrivateData(aax_field::kMidiIn, 4, 0);
  result |= setup.transportWanted ? c.AddMidiNode(aax_field::kTransport, 3, "Transport", 0xffff)
                                  : c.AddPrivateData(aax_field::kTransport, 4, 0);
  result |= c.AddAudioIn(aax_field::kAudioIn);
  result |= c.AddAudioOut(aax_field::kAudioOut);
  result |= c.AddBufferLength(aax_field::kBufferLength);
  // Meter and aux counts are clamped to 16, the size of meterIds and the aux arrays, so a larger
  // count never reads past them.
  result |= setup.meterCount > 0 ? c.AddMeters(aax_field::kMeters, setup.meterIds,
                                               static_cast<uint32_t>(std::min(setup.meterCount, 16)))
                                 : c.AddPrivateData(aax_field::kMeters, 4, 0);
  for (int32_t i = 0; i < std::min(setup.auxOutputCount, 16); ++i)
    result |=
        c.AddAuxOutputStem(aax_field::kAudioIn, setup.auxOutputStems[i], setup.auxOutputNames[i].c_str());
  // An 8-byte block that RenderAllInstances reads as a pointer to the instance's parameters
  // object.
  result |= c.AddPrivateData(aax_field::kInstance, 8, 0);

  AAX_VPropertyMap& map = *c.NewPropertyMap();
  if (setup.property151) result |= map.AddProperty(aax_property::kProperty151, 1);
  result |= map.AddProperty(aax_property::kProperty56, setup.property56);
  result |= map.AddProperty(aax_property::kInputStem, setup.inputStem);
  result |= map.AddProperty(aax_property::kOutputStem, setup.outputStem);
  result |= map.AddProperty(aax_property::kProperty60, setup.property60);
  result |= map.AddProperty(aax_property::kManufacturerId, static_cast<int32_t>(setup.manufacturerId));
  result |= map.AddProperty(aax_property::kProductId, static_cast<int32_t>(setup.productId));
  result |= map.AddProperty(aax_property::kNativeTypeId, static_cast<int32_t>(setup.nativeTypeId));
  if (setup.audioSuiteTypeId != aax_property::kNoTypeId)
    result |= map.AddProperty(aax_property::kAudioSuiteTypeId, static_cast<int32_t>(setup.audioSuiteTypeId));

  result |= c.AddProcessProc(&RenderAllInstances, &map);
  result |= descriptor.AddComponent(&c);
  return result;
}

int32_t DescribeEffect(AAX_VCollection& collection, const EffectTexts& texts) {
  AAX_VEffectDescriptor* descriptor = collection.NewEffectDescriptor();
  if (!descriptor) return aax_status::kHostObjectMissing;
  int32_t result = 0;
  ForEachLine(texts.nameList, [&](const char* name) {
    // Every name goes to both the effect and the package; only the effect's status counts toward
    // result.
    result |= descriptor->AddName(name);
    collection.AddPackageName(name);
  });
  result |= descriptor->AddCategory(kCategoryDynamics);

  int row = 0;
  for (const char* token = texts.channelString; token && *token;) {
    int inputs = 0, outputs = 0;
    // A token that does not parse as two numbers is skipped without taking a row; an input count
    // below 1 is raised to 1, while the output count is used as given.
    if (std::sscanf(token, "%d-%d", &inputs, &outputs) == 2) {
      ++row;
      inputs = std::max(inputs, 1);
      std::printf("***** inputs %d *****\n", inputs);
      LayoutSetup setup;
      setup.inputStem = StemForChannels(inputs);
      setup.outputStem = StemForChannels(outputs);
      setup.manufacturerId = AAX_FourCC("TrVk");
      setup.productId = AAX_FourCC("Orvo");
      // Rows past the ninth have no digit of their own; they reuse the last digit.
      setup.nativeTypeId = TypeId('N', std::min(row, 9));
      setup.audioSuiteTypeId = TypeId('A', std::min(row, 9));
      result |= DescribeLayout(*descriptor, setup);
    }
    const char* space = std::strchr(token, ' ');
    if (!space) break;
    token = space + 1;
  }

  result |= descriptor->AddCreationProc(&MakeEffectInstance, 0);
  result |= descriptor->AddCreationProc(&MakeEditorBinding, 1);
  // The effect is added only if every earlier step succeeded; the manufacturer names and package
  // version are set in either case.
  if (result == 0) result = collection.AddEffect(texts.effectId, descriptor);
  ForEachLine(texts.manufacturerList, [&](const char* name) { collection.SetManufacturerName(name); });
  collection.SetPackageVersion(kPackageVersion);
  return result;
}

int32_t DescribeEffect(AAX_VCollection& collection) { return DescribeEffect(collection, kEffectTexts); }

void RenderAllInstances(AAX_RenderContext* const* first, const void* last) {
  // Walks the context array up to last, skipping null contexts and contexts whose instance field,
  // or the pointer in it, is null.
  for (AAX_RenderContext* const* context = first; context && context != last; ++context) {
    if (!*context) continue;
    auto* block = static_cast<AAX_CIPlugParameters* const*>((*context)->field[aax_field::kInstance]);
    if (block && *block) (*block)->RenderBlock(*context);
  }
}
