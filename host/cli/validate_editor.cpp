// Editor checks. The hook for the pedal editor: once the host library can create the editor binding
// (creation procedure 1), hand it a view and drive it, this group opens and closes the editor on each
// layout (several times, and while blocks render), checks that the window is created and destroyed, and
// that the module's live-object count returns to where it was. Until then it reports a skipped check.
#include "host/cli/validate.h"

namespace OrvoCli {

void ValidateEditor(orvo_host::Module&, const ValidateOptions&, ValidationReport& report) {
  report.Skip("editor open and close", "the host library does not drive the editor binding yet");
}

}  // namespace OrvoCli
