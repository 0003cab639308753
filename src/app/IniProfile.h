#pragma once

#include "app/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

/// An INI file read and written by the Windows profile-file rules: section and key names match
/// regardless of case, the first matching section and key win, blanks around names and values are
/// trimmed, a value enclosed in a matching pair of quotes loses them, and lines without "=" inside
/// a section are ignored. Saving keeps every other line as it was and ends lines with CR LF.
class IniProfile
{
public:
    enum class Encoding
    {
        Cp949,
        Utf8
    };

    explicit IniProfile(Encoding encoding = Encoding::Cp949);

    /// Parses file content. Accepts LF or CR LF line ends.
    static IniProfile fromBytes(const QByteArray& bytes, Encoding encoding = Encoding::Cp949);

    /// Loads a file. A missing file gives an empty profile, as the Windows functions behave.
    static Result<IniProfile> load(const QString& path, Encoding encoding = Encoding::Cp949);

    bool contains(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    /// Decimal integer value; the default when missing or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    /// Replaces the first matching key, or appends it to the first matching section,
    /// or appends a new section at the end.
    void writeString(const QString& section, const QString& key, const QString& value);

    QByteArray toBytes() const;

    /// Writes the file atomically, so a full disk never leaves half a file behind.
    Status save(const QString& path) const;

private:
    struct Location
    {
        qsizetype sectionLine = -1; ///< header line of the first matching section
        qsizetype sectionEnd = -1;  ///< one past the section's last non-blank line
        qsizetype keyLine = -1;     ///< first matching key line inside it
    };
    Location locate(const QString& section, const QString& key) const;
    const QHash<QString, QString>* sectionValues(const QString& section) const;

    Encoding encoding_;
    QStringList lines_;
    /// Lower-cased section -> lower-cased key -> value, for the first of each; rebuilt after a write.
    mutable std::optional<QHash<QString, QHash<QString, QString>>> index_;
};

/// Parses a decimal integer the way the profile readers do: optional sign, digits only,
/// surrounding blanks allowed. Empty on anything else, including overflow.
std::optional<int> ParseProfileInteger(const QString& text);
