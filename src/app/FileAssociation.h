#pragma once

#include "app/Result.h"

#include <QString>

/// Associates package files ("*." + extension) with the program, so opening one starts the
/// program with the file's path as first argument. Writing the same association again is
/// harmless, so start-up does it every time.
///
/// Windows: the keys "." + extension, extension + "file", its "DefaultIcon" and
/// "shell\open\command" under HKEY_CLASSES_ROOT, or under HKEY_CURRENT_USER\Software\Classes
/// when the machine-wide keys are refused; then the shell is told.
/// Elsewhere: the per-user XDG way, see RegisterFileTypeXdg().
Status RegisterFileType(const QString& extension, const QString& exePath);

/// Whether a changed XDG association also refreshes the desktop's caches.
enum class DesktopCaches
{
    RefreshInBackground,
    Leave
};

/// Whether RegisterFileType() refreshes the desktop's caches after a change; tests that throw
/// their data folder away right after turn it off, so no background tool writes into it.
void SetDesktopCachePolicy(DesktopCaches caches);

/// The XDG association below a data folder (normally ~/.local/share): a shared-mime-info
/// package "mime/packages/zeltar-exam-<ext>.xml" and a desktop entry
/// "applications/zeltar-exam.desktop" whose Exec passes the file. Files whose content is
/// already right are left alone; when one changes, the desktop's caches are refreshed in the
/// background unless told otherwise. Returns whether anything was written through `changed`.
Status RegisterFileTypeXdg(const QString& dataHome, const QString& extension, const QString& exePath,
                           bool* changed = nullptr, DesktopCaches caches = DesktopCaches::RefreshInBackground);

/// The MIME type name for an extension: "application/x-zeltar-" + lower-case extension.
QString PackageMimeType(const QString& extension);

/// The Exec value of a desktop entry that runs the program on one file ("%f"), quoted and
/// escaped so any path survives.
QString DesktopExecLine(const QString& exePath);
