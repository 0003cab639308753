#pragma once

#include <QString>

/// The rendering-mode value an embedded Internet Explorer control takes for a mode number:
/// 1 -> 7000, 2 -> 8888, 3 -> 9999, 5 -> 11000, 6 -> 11001, anything else 10001.
int BrowserEmulationValue(int mode);

/// On Windows, writes the value under HKEY_CURRENT_USER\...\FEATURE_BROWSER_EMULATION for the
/// executable's file name (this program's when exeName is empty). Mode 0 with enable writes
/// nothing, and errors are ignored. Elsewhere it does nothing: our web views are Chromium, which
/// has no such modes, and the value exists only so other installed tools see the same setting.
void SetBrowserEmulation(bool enable, int mode, const QString& exeName);
