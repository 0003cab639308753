/*
 * Turns request bytes into code page 949 text fields. Decoding is strict: the text must contain no
 * replacement character and must encode back to exactly the same bytes. A field is refused when
 * its name is empty or already present, and that check runs before its value is decoded.
 * fromRequest adds the query parameters and then the content of every multipart part, so both must
 * be such text.
 */
#include "FormFields.h"

#include "app/Cp949.h"

#include <httplib.h>

namespace webapp {

Result<QString> DecodeCp949Strict(const std::string& bytes)
{
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString text = Cp949::decode(raw);
    if (text.contains(QChar::ReplacementCharacter) || Cp949::encode(text) != raw) {
        return Result<QString>::failure(QStringLiteral("not code page 949 text"));
    }
    return text;
}

Status FormFields::add(const std::string& name, const std::string& bytes)
{
    Result<QString> key = DecodeCp949Strict(name);
    if (!key || key->isEmpty()) {
        return Status::failure(QStringLiteral("a field has an unreadable name"));
    }
    if (values_.contains(key.value())) {
        return Status::failure(QStringLiteral("field %1 is given twice").arg(key.value()));
    }
    Result<QString> value = DecodeCp949Strict(bytes);
    if (!value) {
        return Status::failure(QStringLiteral("field %1 is not code page 949 text").arg(key.value()));
    }
    values_.insert(key.value(), value.value());
    return {};
}

Result<FormFields> FormFields::fromRequest(const httplib::Request& request)
{
    FormFields fields;
    for (const auto& [name, value] : request.params) {
        if (const Status added = fields.add(name, value); !added) {
            return added;
        }
    }
    for (const auto& [name, part] : request.files) {
        if (const Status added = fields.add(name, part.content); !added) {
            return added;
        }
    }
    return fields;
}

} // namespace webapp
