// The file dialogs on Qt (QFileDialog).
#pragma once

namespace platform::qt {

// Installs the Qt file dialogs as the platform's file-dialog service.
void InstallFileDialogs();

}  // namespace platform::qt
