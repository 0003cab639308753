#pragma once

#include <QString>

class QWidget;

/// Asks for a file to open. Returns the chosen path, or empty when the dialog was cancelled.
QString OpenFileName(QWidget* parent, const QString& filter);

/// Lets tests get past the file dialog: a queued name is returned at once instead of showing it.
class FileDialogSeam
{
public:
    /// The next dialog returns this name (empty: as if cancelled) without being shown.
    static void setNextFileName(const QString& name);
    static void clear();
};
