/*
 * Returns a file name for opening: a name queued by FileDialogSeam is used by the next call only;
 * otherwise the real dialog is shown.
 */
#include "FileDialogs.h"

#include <QFileDialog>

#include <optional>

namespace {

std::optional<QString>& nextFileName()
{
    static std::optional<QString> name;
    return name;
}

} // namespace

QString OpenFileName(QWidget* parent, const QString& filter)
{
    // exchange() empties the queue as it reads it, so a queued empty string returns once, as a
    // cancel would.
    if (std::optional<QString> queued = std::exchange(nextFileName(), std::nullopt)) {
        return *queued;
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

void FileDialogSeam::setNextFileName(const QString& name)
{
    nextFileName() = name;
}

void FileDialogSeam::clear()
{
    nextFileName().reset();
}
