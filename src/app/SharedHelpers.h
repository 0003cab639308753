#pragma once

#include <QChar>
#include <QString>

/// The index-th field (1-based) of text split at a one-character delimiter;
/// empty when there are fewer fields.
QString ExtractField(const QString& text, QChar delimiter, int index);

/// Deletes every file directly inside a folder, whatever its attributes. Sub-folders stay;
/// a file that cannot be deleted is skipped.
void ClearFolder(const QString& path);

/// A new GUID as 32 upper-case hexadecimal digits, without braces or dashes.
QString NewGuidHex();

/// Appends "YYYY/MM/DD HH:NN:SS - " + line to the log file. Errors while writing are ignored:
/// logging must never stop the work it records.
void WriteLog(const QString& line);

/// The log file WriteLog appends to: beside the program, named like it, with ".Log".
QString LogFilePath();

/// Points WriteLog at another file; tests and the server use it.
void SetLogFilePath(const QString& path);
