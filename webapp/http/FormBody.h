#pragma once

#include "http/FormFields.h"

#include <QString>

#include <functional>
#include <string>

#include <optional>

namespace httplib {
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace webapp {

/// How much of a posted form to take. A body over a limit is still read to its end (and thrown
/// away), so the client gets the refusal instead of a reset connection.
struct FormLimits
{
    size_t maxFieldBytes = size_t(1) << 20; ///< all text fields together
    std::string fileField;                  ///< the one part that is a file; empty: none expected
    size_t maxFileBytes = 0;
    /// Receives the file part's bytes; false stops storing them (the request then fails).
    std::function<bool(const char*, size_t)> fileSink;
};

/// A posted form: its query and text fields, and whether the file part came.
struct FormBody
{
    bool ok = false;
    int status = 0; ///< with a failure: 400 malformed or unreadable, 413 too large
    QString error;  ///< with a failure
    FormFields fields;
    bool fileSeen = false;
    size_t fileBytes = 0;
};

/// Reads a multipart or URL-encoded form post through cpp-httplib's content reader, so the
/// server decides about every byte: limits, code page 949, fields given twice.
FormBody ReadFormBody(const httplib::Request& request, const httplib::ContentReader& reader, const FormLimits& limits);

struct RouteContext;

/// Reads a form without files within the body limit. On failure it replies itself, with "<ERR>"
/// text or with an error page, and returns nothing.
std::optional<FormFields> ReadSmallForm(const RouteContext& context, const httplib::Request& request,
                                        const httplib::ContentReader& reader, httplib::Response& response,
                                        bool replyWithPage);

} // namespace webapp
