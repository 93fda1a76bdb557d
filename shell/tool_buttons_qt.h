// The tool buttons and the floating palette on Qt. Qt-free to include.
#pragma once

// Installs the Qt buttons and palette window (needs a QApplication).
void InstallQtTools();
void RemoveQtTools();
// Makes the column's twelve buttons in the plan's view (a QWidget) once.
void AddQtToolColumn(void* view);
// Makes the 3D window's ten strip buttons in its view (a QWidget).
void AddQt3DStrip(void* view);
