#pragma once

#include "app/Result.h"

#include <QHash>
#include <QString>

#include <string>

namespace httplib {
struct Request;
}

namespace webapp {

/// Bytes that must be code page 949 text, checked strictly: a byte sequence the code page does
/// not define is refused instead of turning into a replacement character.
Result<QString> DecodeCp949Strict(const std::string& bytes);

/// The text fields of a request: its query, and its body when that is a multipart or URL-encoded
/// form. Every value is code page 949; a field given twice is refused, since nobody could say
/// which one was meant.
class FormFields
{
public:
    static Result<FormFields> fromRequest(const httplib::Request& request);

    bool has(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name); }
    const QHash<QString, QString>& values() const { return values_; }

    /// Adds one field, refusing names given twice and bytes that are not code page 949.
    Status add(const std::string& name, const std::string& bytes);

private:
    QHash<QString, QString> values_;
};

} // namespace webapp
