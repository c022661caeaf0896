// `snapshot`: the editor drawn headless through the loaded module into a PNG. `edit`: the editor in a real
// X11 window that orvo-host makes and hands to the module as its view, with every parameter change the user
// makes printed as it happens.
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <map>
#include <thread>

#include "aax/aax_interfaces.h"
#include "aax/aax_string.h"
#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/editor_top_window.h"
#include "host/cli/file_identity.h"
#include "host/cli/staged_output.h"
#include "host/cli/stop_signals.h"
#include "host/editor_view.h"

namespace orvo_cli {

namespace {

// A few periods of the editor's 60-per-second timer: the first tick paints the whole editor.
constexpr uint32_t kSettleMs = 50;
// How long the edit loop sleeps at most between two pumps; short enough that a drag feels immediate.
constexpr int32_t kIdleMs = 8;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng reports errors by a long jump back here; nothing between holds a destructor.
bool WritePngRows(png_structp writer, png_infop info, const uint32_t* pixels, int width, int height,
                  png_bytep row) {
  if (setjmp(png_jmpbuf(writer))) return false;
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(writer, 1);
  png_write_info(writer, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(writer, row);
  }
  png_write_end(writer, info);
  return true;
}

// The pixels (0x00RRGGBB) as an 8-bit RGB PNG, with fast settings (the "up" filter, zlib level 1): the
// default adaptive filtering took most of the command's time for a picture that is written once.
std::string EncodePng(const std::vector<uint32_t>& pixels, int width, int height) {
  std::string png;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  bool written = false;
  if (info) {
    png_set_write_fn(writer, &png, AppendBytes, nullptr);
    written = WritePngRows(writer, info, pixels.data(), width, height, row.data());
  }
  png_destroy_write_struct(&writer, &info);
  if (!written) throw ProcessingError("cannot encode the editor picture");
  return png;
}

// Prints the values the editor sends to the host, one line each: the parameter's name and display text.
class ChangePrinter {
 public:
  ChangePrinter(orvo_host::EffectInstance& effect, std::ostream& out) : effect_(effect), out_(out) {
    for (const orvo_host::ParameterInfo& p : effect.Parameters()) names_[p.id] = p.name;
    effect.TakeSetValueRequests(requests_);  // those sent before the editor opened are not its changes
  }

  // Called on every turn of the interface loop, so the requests never wait long enough to be dropped.
  void PrintNew() {
    effect_.TakeSetValueRequests(requests_);
    for (const auto& [id, position] : requests_) {
      auto last = lastPosition_.find(id);
      if (last != lastPosition_.end() && last->second == position) continue;
      lastPosition_[id] = position;
      AAX_CString text;
      effect_.Interface()->TextFromPosition(id.c_str(), position, &text, 32);
      out_ << names_[id] << ": " << text.Get() << "\n";
      ++printed_;
    }
    out_.flush();
  }
  int Printed() const { return printed_; }

 private:
  orvo_host::EffectInstance& effect_;
  std::ostream& out_;
  orvo_host::PostedValues requests_;
  std::map<std::string, std::string> names_;
  std::map<std::string, double> lastPosition_;
  int printed_ = 0;
};

}  // namespace

void RunSnapshot(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  RefuseSharedFiles({{"--load-state", line.loadStatePath, FileRole::kInput},
                     {"OUT.png", line.outputPath, FileRole::kOutput}});
  StagedOutput output(line.outputPath);
  const auto module = OpenModule(line, env);
  const auto effect = CreateEffect(*module, 2, kStateRate);
  const std::string applied = ApplySettings(*effect, line);
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  try {
    orvo_host::EditorView view(*effect);
    width = view.Width();
    height = view.Height();
    view.OpenHeadless();
    view.Advance(kSettleMs);
    pixels = view.ReadPixels();
  } catch (const orvo_host::HostError& e) {
    throw ProcessingError(std::string("cannot draw the editor: ") + e.what());
  }
  output.WriteBytes(EncodePng(pixels, width, height));
  output.Commit();
  if (!applied.empty()) out << "settings: " << applied << "\n";
  out << "wrote the editor (" << width << " x " << height << ") to " << line.outputPath << "\n";
}

void RunEdit(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  // Made first, so an unwritable state file is reported before any window opens.
  std::unique_ptr<StagedOutput> stateOutput;
  if (!line.saveStatePath.empty()) stateOutput = std::make_unique<StagedOutput>(line.saveStatePath);
  const auto module = OpenModule(line, env);
  const auto effect = CreateEffect(*module, 2, kStateRate);
  const std::string applied = ApplySettings(*effect, line);
  if (!applied.empty()) out << "settings: " << applied << "\n";

  int printed = 0;
  bool displayLost = false;
  try {
    orvo_host::EditorView view(*effect);
    EditorTopWindow window(view, "TarvikOrvo");
    StopSignals stopSignals;
    ChangePrinter printer(*effect, out);
    out << "editing; close the window or press Ctrl-C to finish\n";
    out.flush();
    while (!StopSignals::Requested() && !window.CloseRequested()) {
      const int32_t next = view.Pump();
      printer.PrintNew();
      if (next == -2) break;  // the display went away under the editor's window
      const int32_t wait = next >= 0 && next < kIdleMs ? next : kIdleMs;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    displayLost = window.DisplayLost() || view.Pump() == -2;
    view.Close();
    printer.PrintNew();
    printed = printer.Printed();
  } catch (const orvo_host::HostError& e) {
    throw ProcessingError(std::string("cannot show the editor: ") + e.what());
  }

  if (stateOutput) {
    const std::vector<uint8_t> chunk = SavedState(*effect);
    stateOutput->WriteBytes(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()));
    stateOutput->Commit();
    out << "saved " << chunk.size() << " bytes of state to " << line.saveStatePath << "\n";
  }
  out << "closed the editor after " << printed << " parameter change" << (printed == 1 ? "" : "s") << "\n";
  // The changes made until then are kept (and saved when asked), but the session did not end as the user
  // chose: a script must not take it for success.
  if (displayLost) throw ProcessingError("the X display went away while the editor was open");
}

}  // namespace orvo_cli
