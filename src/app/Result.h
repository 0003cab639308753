#pragma once

#include <QString>

#include <optional>
#include <utility>

/// Success or a failure with a message a person can read. The failure text is never empty.
class Status
{
public:
    Status() = default;
    static Status failure(QString message) { return Status(std::move(message)); }

    bool ok() const { return error_.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    explicit Status(QString message) : error_(message.isEmpty() ? QStringLiteral("unknown error") : std::move(message))
    {
    }
    QString error_;
};

/// A value or a failure message, in the manner of std::expected.
template <typename T> class Result
{
public:
    Result(T value) : value_(std::move(value)) {} // NOLINT(google-explicit-constructor): returned like a plain value
    Result(const Status& failure) : error_(failure.error()) {} // NOLINT(google-explicit-constructor)
    static Result failure(QString message) { return Result(Status::failure(std::move(message))); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const QString& error() const { return error_; }
    Status status() const { return ok() ? Status() : Status::failure(error_); }

private:
    std::optional<T> value_;
    QString error_;
};
