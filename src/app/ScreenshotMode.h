#pragma once

#include <QString>

class ExamClient;

/// Saves what a student sees first, for the documentation: the main window before sign-in
/// ("main-window.png") and the login window over it ("login-window.png"), in the folder.
/// Returns false when a picture could not be written.
bool SaveScreenshots(ExamClient& client, const QString& folder);
