#pragma once

#include "authoring/AuthoringDraft.h"
#include "server/FormField.h"
#include "server/ServerReply.h"
#include "server/SignedInUser.h"

#include <QByteArray>
#include <QString>

/// The question asked before anything is built or sent.
inline const QString kUploadQuestion = QStringLiteral("작성한 문제지 파일을 서버에 등록하시겠습니까?");
/// Caption of the progress window while the package is sent.
inline const QString kUploadCaption = QStringLiteral("서버로 업로드하고 있습니다..");
/// Shown when the server took the package.
inline const QString kUploadedMessage = QStringLiteral(" 출제한 문제지 파일을 저장하였습니다. ");

/// The file part of the upload form.
struct UploadFilePart
{
    QString fieldName; ///< "file1"
    QString fileName;  ///< the bare name the server sees, never the teacher's folders
    QString path;      ///< the local file to send
    QByteArray contentType;
};

/// The upload post: the text fields in the order the server reads them, then the package file.
struct UploadForm
{
    QString address; ///< server base + "up.php"
    FormFields fields;
    UploadFilePart file;
};

/// What an upload came to, with the message for the teacher.
struct UploadOutcome
{
    enum class Kind
    {
        Accepted,
        Refused,       ///< the server answered "<ERR>"
        TransferFailed ///< no answer, or an HTTP error
    };
    Kind kind = Kind::Accepted;
    QString message;

    bool accepted() const { return kind == Kind::Accepted; }
};

/// The file name a package is uploaded under: the title with every character that Windows or
/// Linux refuse in a file name (and any that code page 949 lacks) replaced by "_", blanks trimmed,
/// a Windows device name defused, shortened to fit a file system's name limit, then ".QTZ".
/// An empty title gives the guid. Hangul stays as it is.
QString UploadFileName(const QString& title, const QString& guid);

/// Where the upload's package is built: the program folder's "Temp" and UploadFileName.
QString UploadPackagePath(const QString& programFolder, const QString& title, const QString& guid);

/// The form that registers a built package on the server. The guid is the one inside the package.
UploadForm BuildUploadForm(const QString& serverBase, const SignedInUser& user, const QString& guid,
                           const AuthoringDraft& draft, const QString& packagePath);

/// Reads the server's answer to an upload. A reply holding "<ERR>" is a refusal, with the
/// server's reason when it gives one; a failed transfer says so. Either failure message says
/// where the built package is kept.
UploadOutcome InterpretUploadReply(const ServerReply& reply, const QString& packagePath);

/// Whole percentage of a transfer, cut rather than rounded: 0 while the total is unknown or zero,
/// never above 100.
int TransferPercent(qint64 done, qint64 total);
