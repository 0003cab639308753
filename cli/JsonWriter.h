#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// Compact JSON text with members in the order they were added. QJsonObject sorts its keys,
/// and the tool's output is meant to read in a fixed, documented order.
class JsonObjectWriter
{
public:
    JsonObjectWriter& addString(const QString& key, const QString& value);
    JsonObjectWriter& addInteger(const QString& key, qint64 value);
    JsonObjectWriter& addStrings(const QString& key, const QStringList& values);
    /// Adds a value that is already JSON text, such as an array of objects.
    JsonObjectWriter& addRaw(const QString& key, const QString& json);

    QString toJson() const;

private:
    QList<QPair<QString, QString>> members_;
};

/// The text as a JSON string literal, quotes included. Non-ASCII characters stay as they are.
QString JsonQuote(const QString& text);

/// A JSON array of values that are already JSON text.
QString JsonArray(const QStringList& jsonItems);
