// The calculator's window on Qt. Qt-free to include.
#pragma once

// Installs the Qt window of the calculator (needs a QApplication).
void InstallQtCalculator();
void RemoveQtCalculator();
