#pragma once

#include <QString>

/// What the student is told about sending scores.
namespace ScoreUploadMessages {

/// The score could not be sent but waits on this computer.
inline const QString kKept = QStringLiteral("\r\n  성적을 서버에 보내지 못했습니다.  \r\n\r\n  성적은 이 컴퓨터에 "
                                            "보관되었고 다음에 자동으로 다시 보냅니다.  \r\n");
/// The score could neither be sent nor kept.
inline const QString kLost =
    QStringLiteral("\r\n  성적을 서버에 보내지 못했고 이 컴퓨터에 보관하지도 못했습니다.  \r\n\r\n"
                   "  담당 선생님께 알려 주세요.  \r\n");
/// Caption of the button that sends the kept scores now.
inline const QString kSendKeptCaption = QStringLiteral("보관 성적 보내기");
inline const QString kSendKeptHint = QStringLiteral("서버에 보내지 못하고 보관된 성적을 지금 다시 보냅니다.");
inline const QString kNothingKept = QStringLiteral("\r\n  보관된 성적이 없습니다.  \r\n");
inline const QString kBusy = QStringLiteral("\r\n  성적을 보내는 중입니다. 잠시 후 다시 눌러 주세요.  \r\n");

/// The result of sending the kept scores: all of them went, or some still wait.
inline QString sentKept(int sent, int kept)
{
    if (kept == 0) {
        return QStringLiteral("\r\n  보관된 성적 %1건을 서버에 보냈습니다.  \r\n").arg(sent);
    }
    return QStringLiteral("\r\n  보관된 성적 %1건을 보내지 못했습니다.  \r\n\r\n  다음에 자동으로 다시 보냅니다.  \r\n")
        .arg(kept);
}

} // namespace ScoreUploadMessages
