// Feeds arbitrary file contents to orvo-host's state-file reader: the classification, the document at the
// start of chunk data, the summary text and the byte-layout test. A file classed as chunk data or a bare
// document must yield chunk data whose document the reader finds again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/cli/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  using namespace orvo_cli;
  const StateFile state = ClassifyStateBytes(std::string(reinterpret_cast<const char*>(data), size));
  const auto document = ChunkDocument(state.chunk);
  if ((state.form != StateForm::kFallback) != document.has_value()) std::abort();
  if (document) DescribeDocument(*document);
  HoldsByteLayout(state.chunk, 8);
  DescribeStateForm(state.form);
  return 0;
}
