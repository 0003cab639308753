#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// One text field of a multipart form post, sent in code page 949.
struct FormField
{
    QString name;
    QString value;
};

using FormFields = QList<FormField>;

/// A file part of a multipart form post; the file is read from disk while it is sent.
struct FormFile
{
    QString fieldName;
    QString fileName; ///< the name the server sees, sent in code page 949
    QString path;     ///< the local file
    QByteArray contentType = "application/octet-stream";
};
