#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

/// Every message to the user goes through these two boxes: no caption, stay on top, centred
/// over the active window.

/// An information box with one OK button. Returns the button pressed.
int InfoBox(const QString& message);

/// A box of the given kind and buttons; the program asks with Question and Yes | No and acts
/// only on Yes. Returns the button pressed.
int AskBox(const QString& message, QMessageBox::Icon kind, QMessageBox::StandardButtons buttons, int helpContext = 0);

/// Lets tests get past the boxes: a queued answer is returned at once instead of showing a box,
/// and every message asked is recorded.
class MessageBoxSeam
{
public:
    /// The next box returns this answer without being shown.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    /// Answers not used yet.
    static int pendingAnswers();
    /// The answer of every box once the queued ones are used; NoButton shows the boxes again.
    static void setDefaultAnswer(QMessageBox::StandardButton answer);
    /// Messages of every box since the last clear, shown or answered.
    static QStringList messages();
    static void clear();
};
