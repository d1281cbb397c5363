#pragma once

class QApplication;

// The "LiquidSky" look: the Fusion style with a light-blue palette, for every window of the program.
void ApplyLiquidSkySkin(QApplication &app);
