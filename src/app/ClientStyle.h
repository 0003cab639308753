#pragma once

#include <QStringList>

class QApplication;

/// The one look of the client: Fusion with a light palette, a Korean-capable font and the style
/// sheet from the resources.
void ApplyClientStyle(QApplication& app);

/// Font families in order of preference: the Windows Korean UI font, then the Nanum fonts.
QStringList KoreanFontFamilies();
