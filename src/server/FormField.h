#pragma once

#include <QList>
#include <QString>

/// One text field of a multipart form post, sent in code page 949.
struct FormField
{
    QString name;
    QString value;
};

using FormFields = QList<FormField>;
