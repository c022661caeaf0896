// A plug-in that records what the editor reports, a graphics core that presents into memory and builds its
// film strips in memory, and strips whose pixels say where they came from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editor/graphics_caches.h"
#include "editor/igraphics.h"
#include "framework/iplug_base.h"

// Floating parameters "P0".."Pn" over 0..100 (curve 1), so normalised positions map exactly.
class EditorPlug : public IPlugBase {
 public:
  explicit EditorPlug(int32_t paramCount = 4)
      : IPlugBase(paramCount, "2-2", 0, "EditorTest", "", "Maker", 0x10000, 1, 2, /*latency=*/0,
                  /*doesMidi=*/false, /*reservedFlag1=*/false, /*reservedFlag2=*/false, kApiAAX) {
    for (int32_t i = 0; i < paramCount; ++i) {
      const std::string name = "P" + std::to_string(i);
      ParamAt(i)->DefineFloat(name.c_str(), 25.0 * i, 0.0, 100.0, 0.01, "%", "", 1.0);
    }
  }

  // Replaces parameter index by a boolean (value texts "off" and "on").
  void MakeSwitchParam(int32_t index) {
    params[static_cast<size_t>(index)] = std::make_unique<PluginParam>();
    params[static_cast<size_t>(index)]->DefineBoolean("Switch", false, "", "");
  }

  struct Report {
    int32_t index;
    double normalised;
  };
  // Values the host was told about (editor gestures), and the edit brackets, in order.
  std::vector<Report> reports;
  std::vector<std::string> edits;
  std::mutex reportLock;

  void NotifyHostOfValue(int32_t index, double normalised) override {
    std::lock_guard<std::mutex> hold(reportLock);
    reports.push_back({index, normalised});
  }
  void BeginHostEdit(int32_t index) override { edits.push_back("begin:" + std::to_string(index)); }
  void EndHostEdit(int32_t index) override { edits.push_back("end:" + std::to_string(index)); }
  void SpareHook23() override {}
  int32_t HostSamplePosition() override { return 0; }
  double HostTempo() override { return 120.0; }
  void HostTimeSignature(int32_t*, int32_t*) override {}
  void HostTimeInfo(TransportInfo*) override {}
  void ResizeEditor(int32_t w, int32_t h) override { resized.push_back({w, h}); }
  bool EmitMidiMessage(const MidiMessage*) override { return false; }

  std::vector<std::pair<int32_t, int32_t>> resized;
};

// A strip whose pixel (x, y) is opaque with red = y & 0xFF, green = y >> 8 and blue = x & 0xFF, so a drawn
// pixel tells which source row and column it came from.
inline LICE_IBitmap* MakeCoordinateStrip(int width, int height) {
  auto* bitmap = new LICE_MemBitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->Pixels()[y * bitmap->RowStride() + x] = MakePixel(y & 0xFF, (y >> 8) & 0xFF, x & 0xFF, 255);
  return bitmap;
}

inline LICE_IBitmap* MakeSolidStrip(int width, int height, PackedPixel colour) {
  auto* bitmap = new LICE_MemBitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->Pixels()[y * bitmap->RowStride() + x] = colour;
  return bitmap;
}

// Presents into a list of rectangles; images come from generators registered by id.
class MemoryGraphics : public IGraphics {
 public:
  MemoryGraphics(IPlugBase* plugin, int32_t w, int32_t h) : IGraphics(plugin, w, h, 0) {}

  std::map<int32_t, std::function<LICE_IBitmap*()>> images;
  std::vector<ControlRect> presented;
  int32_t imageLoads = 0;
  int32_t textEntries = 0;
  std::string textEntryInitial;
  ControlRect textEntryRect;
  int32_t menuChoice = -1;
  std::vector<IPopupMenu::Item> menuShown;

  bool PresentArea(const ControlRect& rect) override {
    presented.push_back(rect);
    return true;
  }
  void CancelValueEntry() override {}
  int32_t PresentMessageBox(const char*, const char*, int32_t) override { return 0; }
  IPopupMenu* ShowPopupMenu(IPopupMenu* menu, const ControlRect&) override {
    menuShown = menu->items;
    menu->chosenItem = menuChoice;
    return menuChoice >= 0 ? menu : nullptr;
  }
  void OpenTextEntry(IControl*, const TextStyle&, const ControlRect& rect, const char* initial,
                     PluginParam*) override {
    ++textEntries;
    textEntryInitial = initial;
    textEntryRect = rect;
  }
  void HostFolder(std::string&) override {}
  void PluginFolder(std::string&) override {}
  void DesktopFolder(std::string&) override {}
  void DocumentsFolder(std::string&) override {}
  void AppDataFolder(std::string&, bool) override {}
  void UserAppDataFolder(std::string&) override {}
  void ChooseFile(std::string&, int32_t, std::string&, const char*) override {}
  bool PickColour(RgbaColor&, const char*) override { return false; }
  bool OpenWebAddress(const char*, const char*, const char*, const char*) override { return false; }
  HWND OpenEditorWindow(HWND) override { return nullptr; }
  void CloseEditorWindow() override {}
  HWND GetWindowHandle() override { return nullptr; }
  bool ReadClipboardText(std::string&) override { return false; }
  double ScreenScale() override { return 1.0; }
  void SpareHook30() override {}
  LICE_IBitmap* LoadResourceBitmap(int32_t id, const char*) override {
    ++imageLoads;
    auto found = images.find(id);
    return found != images.end() ? found->second() : nullptr;
  }

  PackedPixel PixelAt(int x, int y) const {
    return BackBuffer()->Pixels()[y * BackBuffer()->RowStride() + x];
  }
  void Fill(PackedPixel colour) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) BackBuffer()->Pixels()[y * BackBuffer()->RowStride() + x] = colour;
  }
};

// A control that counts its drawings and records its mouse events.
class ProbeControl : public IControl {
 public:
  ProbeControl(IPlugBase* plugin, const ControlRect& rect, int32_t param = -1)
      : IControl(plugin, rect, param, {kBlendAlphaOver, 1.0f}) {}
  bool Render(IGraphics*) override {
    ++renders;
    return true;
  }
  void HandleMouseDown(int32_t x, int32_t y, const MouseMods&) override {
    events.push_back(Event("down", x, y));
  }
  void HandleMouseUp(int32_t x, int32_t y, const MouseMods&) override { events.push_back(Event("up", x, y)); }
  void HandleMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMods&) override {
    events.push_back(Event("drag", x, y) + ":" + std::to_string(dx) + ":" + std::to_string(dy));
  }
  void HandleDoubleClick(int32_t x, int32_t y, const MouseMods&) override {
    events.push_back(Event("dbl", x, y));
  }
  void HandleWheel(int32_t, int32_t, const MouseMods&, int32_t notches) override {
    events.push_back("wheel:" + std::to_string(notches));
  }
  bool HandleKey(int32_t, int32_t, int32_t key) override {
    events.push_back("key:" + std::to_string(key));
    return takesKeys;
  }

  int32_t renders = 0;
  bool takesKeys = true;
  std::vector<std::string> events;

 private:
  static std::string Event(const char* what, int32_t x, int32_t y) {
    return std::string(what) + ":" + std::to_string(x) + ":" + std::to_string(y);
  }
};

// Every test starts with empty process-wide caches and leaves them empty, as a module unload would.
class EditorTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseEditorCaches(); }
};
