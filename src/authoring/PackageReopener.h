#pragma once

#include "app/Result.h"
#include "authoring/AuthoringDraft.h"

#include <QByteArray>
#include <QString>

/// A package loaded back for editing.
struct ReopenedPackage
{
    /// The window's new content. Its question-count text and its rows can differ (a package
    /// without "max" shows "10" over an empty grid), so the window sets the text before the rows.
    AuthoringDraft draft;
    QString guid; ///< [info] guid; empty when the package has none (the next build makes one)
};

/// Loads an exam package back into the authoring window.
///
/// The package is unpacked into a fresh folder beside "LoadData/Data" and its "TestInfo.Inf" is read
/// there; only when both succeed does that folder replace "LoadData/Data", whose files the window's
/// paths then name. A package that cannot be opened, unpacked or read changes nothing: the files
/// of the previous reopening stay where the window's paths point. One reopening at a time.
class PackageReopener
{
public:
    PackageReopener(QString programFolder, QString password);

    /// Reopens a package onto the current content: fields the package does not mention keep their
    /// value, except a path into the unpacked files that this reopening replaces.
    Result<ReopenedPackage> reopen(const QString& packagePath, const AuthoringDraft& current) const;

    /// The folder the unpacked files live in, with a trailing "/": the prefix of the draft's paths.
    QString dataFolder() const;

private:
    Status ExtractPackage(const QString& packagePath, const QString& folder) const;
    Status SwapInDataFolder(const QString& freshFolder) const;
    QString workFolder() const;

    QString programFolder_;
    QString password_;
};

/// Fills a draft from "TestInfo.Inf" content, starting from the current one. Page, audio and
/// explanation names become paths below folderPrefix; a current path below folderPrefix that the
/// package does not replace goes back to its hint, since that folder now holds another package.
/// Refuses a package that declares more pages or questions than any reader takes.
Result<ReopenedPackage> LoadTestInfo(const QByteArray& infoBytes, const QString& folderPrefix,
                                     const AuthoringDraft& current);

/// The grid's type cell for an answer-key letter. An unknown letter keeps itself behind "?," so
/// saving the package again writes the same key.
QString TypeCellOfLetter(const QString& letter);
