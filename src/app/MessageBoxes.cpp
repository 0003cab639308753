/*
 * Sends every box through runBox, which records the message and then answers from the queued test
 * answers, then from the default answer, and only otherwise shows a real modal box. All state sits
 * in one static SeamState shared by every call until MessageBoxSeam::clear resets it.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QList>

namespace {

struct SeamState
{
    // Queued answers are consumed first in, first out.
    QList<QMessageBox::StandardButton> answers;
    // NoButton means no default, so boxes are shown.
    QMessageBox::StandardButton defaultAnswer = QMessageBox::NoButton;
    QStringList messages;
};

SeamState& seam()
{
    static SeamState state;
    return state;
}

// Message texts carry CR LF pairs for centring; a label shows "\r" as a stray glyph.
QString displayText(const QString& message)
{
    QString text = message;
    // "a\r\nb" becomes "a\nb", and any lone "\r" also becomes a newline.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

int runBox(const QString& message, QMessageBox::Icon kind, QMessageBox::StandardButtons buttons)
{
    // Messages are recorded before any answer, so tests see answered boxes as well as shown ones.
    seam().messages.append(message);
    if (!seam().answers.isEmpty()) {
        return seam().answers.takeFirst();
    }
    if (seam().defaultAnswer != QMessageBox::NoButton) {
        return seam().defaultAnswer;
    }
    QMessageBox box(kind, QString(), displayText(message), buttons, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec() returns the standard button that was pressed.
    return box.exec();
}

} // namespace

int InfoBox(const QString& message)
{
    return runBox(message, QMessageBox::Information, QMessageBox::Ok);
}

int AskBox(const QString& message, QMessageBox::Icon kind, QMessageBox::StandardButtons buttons, int helpContext)
{
    Q_UNUSED(helpContext) // no help file exists for these boxes
    return runBox(message, kind, buttons);
}

void MessageBoxSeam::setNextAnswer(QMessageBox::StandardButton answer)
{
    seam().answers.append(answer);
}

int MessageBoxSeam::pendingAnswers()
{
    return static_cast<int>(seam().answers.size());
}

QStringList MessageBoxSeam::messages()
{
    return seam().messages;
}

void MessageBoxSeam::setDefaultAnswer(QMessageBox::StandardButton answer)
{
    seam().defaultAnswer = answer;
}

void MessageBoxSeam::clear()
{
    seam().answers.clear();
    seam().messages.clear();
    seam().defaultAnswer = QMessageBox::NoButton;
}
