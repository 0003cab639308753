#pragma once

#include <QByteArray>
#include <QList>

/// A text field of a multipart form post whose value is already the bytes to send, so a form kept
/// on disk goes out again exactly as it first did.
struct EncodedFormField
{
    QByteArray name;
    QByteArray value;

    friend bool operator==(const EncodedFormField&, const EncodedFormField&) = default;
};

using EncodedFormFields = QList<EncodedFormField>;
