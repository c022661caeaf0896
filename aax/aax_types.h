// Plain types shared by the module and the hosts that load it: interface identifiers, status codes,
// four-character codes, the render context and the chunk record. Header-only, so the substitute host can
// use it without linking any module code.
#pragma once

#include <cstddef>
#include <cstdint>

using AAX_Result = int32_t;

// Status codes at the host boundary.
namespace aax_status {
constexpr AAX_Result kOk = 0;
constexpr AAX_Result kNoSuchParameter = -20001;
constexpr AAX_Result kConversionFailed = -20002;
constexpr AAX_Result kHostObjectMissing = -20004;
constexpr AAX_Result kChunkIndexOutOfRange = -20006;
constexpr AAX_Result kForeignChunk = -20007;
constexpr AAX_Result kNotSupported = -20009;
constexpr AAX_Result kNoController = -20011;
constexpr AAX_Result kStepCountOutOfRange = -20033;
constexpr AAX_Result kNoInterface = static_cast<AAX_Result>(0x80000004u);
constexpr AAX_Result kUnexpected = static_cast<AAX_Result>(0x8000FFFFu);
}  // namespace aax_status

// Four-character code with the first character in the most significant byte.
constexpr uint32_t AAX_FourCC(const char (&text)[5]) {
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
         (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// A 128-bit interface or class identifier.
struct AAX_Uid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  constexpr bool operator==(const AAX_Uid& other) const {
    if (data1 != other.data1 || data2 != other.data2 || data3 != other.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (data4[i] != other.data4[i]) return false;
    return true;
  }
};

namespace aax_detail {
constexpr uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9'   ? uint32_t(c - '0')
         : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                : uint32_t(c - 'a' + 10);
}
constexpr uint32_t Hex(const char* text, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) v = (v << 4) | HexDigit(text[i]);
  return v;
}
}  // namespace aax_detail

// Reads the registry form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" at compile time.
constexpr AAX_Uid AAX_MakeUid(const char (&t)[37]) {
  using aax_detail::Hex;
  AAX_Uid uid{Hex(t, 8), uint16_t(Hex(t + 9, 4)), uint16_t(Hex(t + 14, 4)), {}};
  uid.data4[0] = uint8_t(Hex(t + 19, 2));
  uid.data4[1] = uint8_t(Hex(t + 21, 2));
  for (int i = 0; i < 6; ++i) uid.data4[2 + i] = uint8_t(Hex(t + 24 + 2 * i, 2));
  return uid;
}

// Identifiers of host classes and interfaces, and of the interfaces the module's objects answer.
namespace aax_uid {
constexpr AAX_Uid kComponentFactory = AAX_MakeUid("382B6A96-7FD0-11D6-BCFE-00306542A024");
constexpr AAX_Uid kCollectionClass = AAX_MakeUid("89882C2D-77BC-42EF-707B-7981B7BD0CCA");
constexpr AAX_Uid kCollection = AAX_MakeUid("96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA");
constexpr AAX_Uid kPluginDefinition = AAX_MakeUid("00EEF015-7FD0-11D6-8485-00306542A024");
constexpr AAX_Uid kEffectDescriptorClass = AAX_MakeUid("89872C2D-75BC-423F-401B-F9A1BAAD0CCA");
constexpr AAX_Uid kEffectDescriptor = AAX_MakeUid("96D42C2D-EBBC-41EF-D1CB-499442E40FDA");
constexpr AAX_Uid kEffectDescriptor2 = AAX_MakeUid("41ECCC52-416B-4072-84BD-40B05210A74C");
constexpr AAX_Uid kComponentDescriptorClass = AAX_MakeUid("94872C3D-95BC-413D-D0DB-D9B12AAD0CCA");
constexpr AAX_Uid kComponentDescriptor = AAX_MakeUid("96E42C2D-E2BC-51EF-61C7-48994AEB0CDA");
constexpr AAX_Uid kComponentDescriptor2 = AAX_MakeUid("1895259E-AAA9-4F0F-A985-149837B76F89");
constexpr AAX_Uid kPropertyMapClass = AAX_MakeUid("A587AD3D-D53C-4ADC-D0DD-D9D12DDDDCDA");
constexpr AAX_Uid kPropertyMap = AAX_MakeUid("96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE");
constexpr AAX_Uid kPropertyMap2 = AAX_MakeUid("7177DF80-7C9C-11E2-B92A-0800200C9A66");
constexpr AAX_Uid kHostServicesClass = AAX_MakeUid("88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA");
constexpr AAX_Uid kHostServices = AAX_MakeUid("96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA");
constexpr AAX_Uid kController = AAX_MakeUid("9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E");
constexpr AAX_Uid kController2 = AAX_MakeUid("4C59AA0E-D7C0-4205-8B6C-32468D42D202");
constexpr AAX_Uid kTransport = AAX_MakeUid("5CEE4EF4-6337-4359-B63B-FE58DC36543A");
constexpr AAX_Uid kTransport2 = AAX_MakeUid("203CBD9F-982C-4FE6-A827-07480257AEC3");
constexpr AAX_Uid kAutomationDelegate = AAX_MakeUid("9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E");
constexpr AAX_Uid kViewContainer = AAX_MakeUid("22DA0BBC-D550-4D5E-8CC6-734483B8837F");
constexpr AAX_Uid kEffectParameters = AAX_MakeUid("964E333D-334C-533F-C2C7-3834C3C23E3E");
constexpr AAX_Uid kEffectParameters2 = AAX_MakeUid("F1F47D06-308F-4CC5-9C7C-50A83F8AB813");
constexpr AAX_Uid kEffectGUI = AAX_MakeUid("964E323D-424C-5E1A-2227-282423222E1E");
constexpr AAX_Uid kRoot = AAX_MakeUid("00000000-0000-0000-C000-000000000046");
}  // namespace aax_uid

// Property ids and values of a component's property map.
namespace aax_property {
constexpr uint32_t kManufacturerId = 11;
constexpr uint32_t kProductId = 12;
constexpr uint32_t kNativeTypeId = 13;
constexpr uint32_t kAudioSuiteTypeId = 14;
constexpr uint32_t kInputStem = 51;
constexpr uint32_t kOutputStem = 52;
constexpr uint32_t kProperty56 = 56;
constexpr uint32_t kProperty60 = 60;
constexpr uint32_t kProperty151 = 151;
constexpr uint32_t kNoTypeId = 0x6E6F6E65;  // "none"
}  // namespace aax_property

// Host parameter types: a discrete parameter moves in steps, a continuous one glides.
namespace aax_param_type {
constexpr int32_t kDiscrete = 0;
constexpr int32_t kContinuous = 1;
}  // namespace aax_param_type

// Stem format codes: low 16 bits the channel count, high 16 bits a layout number.
namespace aax_stem {
constexpr int32_t kMono = 0x00000001;
constexpr int32_t kStereo = 0x00010002;
constexpr int32_t kNone = static_cast<int32_t>(0xFF9C0000u);
constexpr int32_t ChannelCount(int32_t stem) { return stem & 0xFFFF; }
}  // namespace aax_stem

// Field indices of the per-instance render context.
namespace aax_field {
constexpr int kAudioIn = 0;
constexpr int kAudioOut = 1;
constexpr int kBufferLength = 3;
constexpr int kMidiIn = 5;
constexpr int kGlobalMidi = 6;
constexpr int kTransport = 7;
constexpr int kInstance = 8;
constexpr int kMeters = 9;
constexpr int kCount = 10;
}  // namespace aax_field

// The host-owned render context of one component instance: ten pointer-sized fields.
struct AAX_RenderContext {
  void* field[aax_field::kCount];
};

using AAX_RenderProc = void (*)(AAX_RenderContext* const* first, const void* last);

// The host's chunk record: the adapter touches the size, the identifier and the data after the header;
// the other bytes belong to the host.
struct AAX_ChunkHeader {
  int32_t size;
  int32_t hostVersion;
  char hostName[12];
  int32_t id;
  unsigned char hostReserved[32];
};
static_assert(offsetof(AAX_ChunkHeader, id) == 20 && sizeof(AAX_ChunkHeader) == 56,
              "the chunk data starts at byte 56");

inline unsigned char* AAX_ChunkData(AAX_ChunkHeader* record) {
  return reinterpret_cast<unsigned char*>(record) + sizeof(AAX_ChunkHeader);
}
inline const unsigned char* AAX_ChunkData(const AAX_ChunkHeader* record) {
  return reinterpret_cast<const unsigned char*>(record) + sizeof(AAX_ChunkHeader);
}

// One MIDI packet of a node's buffer: sample offset, then the data bytes from byte 8.
struct AAX_MidiPacket {
  uint32_t sampleOffset;
  uint32_t reserved;
  unsigned char data[8];
};
static_assert(sizeof(AAX_MidiPacket) == 16, "MIDI packets are 16 bytes");

struct AAX_MidiPacketBuffer {
  uint32_t count;
  AAX_MidiPacket* packets;
};

struct AAX_Point {
  float vertical;
  float horizontal;
};
