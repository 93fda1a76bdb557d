// The Qt side of the dialog service and the colour picker: real QDialogs
// laid out from the DLOG rectangles, QColorDialog.
#pragma once

namespace platform::qt {

// Installs the Qt dialog service and colour picker (a QApplication must exist).
void InstallQtDialogs();

}  // namespace platform::qt
