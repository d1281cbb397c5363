#pragma once

class QApplication;

// The application style: Fusion with a light-blue palette, for every window of the program.
void ApplyApplicationStyle(QApplication &app);
