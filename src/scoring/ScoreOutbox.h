#pragma once

#include "app/Result.h"
#include "server/EncodedFormField.h"

#include <QString>
#include <QStringList>

/// Score records waiting for the server, one file each in a folder beside the program. A record
/// is written before it is first sent and stays until the server has acknowledged it, so a lost
/// connection or a crash never loses a score. The file holds the form exactly as first built,
/// names and code page 949 bytes, so every later attempt sends the very same bytes.
class ScoreOutbox
{
public:
    /// Extension of a waiting record, and the one a damaged record is renamed to.
    static constexpr const char* kRecordSuffix = ".score";
    static constexpr const char* kDamagedSuffix = ".bad";

    /// An outbox in the folder; the folder is made when the first record is kept.
    explicit ScoreOutbox(QString folder);

    /// The outbox folder of a program folder (which ends with "/").
    static QString folderOf(const QString& programFolder);

    const QString& folder() const { return folder_; }

    /// Keeps a form; the path of its file, or why it could not be written (the folder or file is
    /// left without a partial record).
    Result<QString> keep(const EncodedFormFields& fields) const;

    /// The waiting records' files, oldest first.
    QStringList pending() const;

    /// The form kept in a file, or why it cannot be read.
    static Result<EncodedFormFields> read(const QString& path);

    /// Deletes an acknowledged record; false when it could not be deleted.
    static bool remove(const QString& path);

    /// Moves a damaged record out of the way under the same name plus ".bad", so it is never sent
    /// nor lost; the new path, or empty when it could not be renamed.
    static QString setAside(const QString& path);

    /// The value of a field of a kept form, decoded from code page 949; empty when missing.
    static QString valueOf(const EncodedFormFields& fields, const QByteArray& name);

private:
    QString newRecordPath() const;

    QString folder_;
};
