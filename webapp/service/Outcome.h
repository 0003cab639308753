#pragma once

#include "app/Result.h"

#include <QString>

#include <optional>
#include <utility>

namespace webapp {

/// Why a rule refused a request; the routes turn it into a status code.
enum class Refusal
{
    BadInput,
    NotSignedIn,
    Forbidden,
    NotFound,
    Conflict,
    Internal
};

/// A refusal with the text to show. Texts meant for pages are Korean.
struct Refused
{
    Refusal kind = Refusal::BadInput;
    QString message;
};

/// A value, or the reason a rule refused to produce it.
template <typename T> class Outcome
{
public:
    Outcome(T value) : value_(std::move(value)) {}             // NOLINT(google-explicit-constructor)
    Outcome(Refused refused) : refused_(std::move(refused)) {} // NOLINT(google-explicit-constructor)
    /// A storage failure: the details stay in the log, the user sees a plain apology.
    static Outcome internal(const Status& failure) { return Refused{Refusal::Internal, failure.error()}; }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    const Refused& refused() const { return refused_; }

private:
    std::optional<T> value_;
    Refused refused_;
};

} // namespace webapp
