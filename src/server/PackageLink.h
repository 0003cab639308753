#pragma once

#include "app/Result.h"

#include <QString>

#include <optional>

/// A navigation in the exam catalogue that asks for a package file: its address names ".QTZ"
/// (in any case) once decoded, and the package is saved under the name after "filename=".
class PackageLink
{
public:
    /// The package link an address stands for, or nothing when the browser should follow it: the
    /// address cannot be decoded or names no ".QTZ".
    static std::optional<PackageLink> fromAddress(const QString& address);

    /// The decoded address.
    const QString& address() const { return address_; }

    /// The decoded address percent-encoded again for the request: every code page 949 byte other
    /// than a letter, digit, "-", ".", "_", "~" or a delimiter of the address's parts becomes "%XX".
    QString encodedAddress() const;

    /// The name the package is saved under: the text after the first "filename=", decoded once
    /// more and cut to its last path component. Fails when there is no such text or it is no safe
    /// file name (empty, "." or "..", characters Windows refuses, a device name), so a crafted
    /// link can neither leave the download folder nor hit a special file.
    Result<QString> fileName() const;

    /// Where the package lands: the folder "Temp" in the program folder (which ends with "/").
    Result<QString> targetPath(const QString& programFolder) const;

    /// What the student is told when the package cannot be had: "WEBDOWN ERR1: " + the error +
    /// "/URL=" + the encoded address.
    QString failureMessage(const QString& error) const;

    /// Fails with the reason when a name cannot be used as a file name on every system we run on.
    static Status checkFileName(const QString& name);

private:
    explicit PackageLink(QString address) : address_(std::move(address)) {}

    QString address_;
};
