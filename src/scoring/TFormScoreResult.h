#pragma once

#include <QDialog>
#include <QString>

#include "app/ClientServices.h"

class LazyWebView;
class QFrame;
class QLabel;
class QPushButton;

/// The score report window: the report card and the score history, as the server renders them.
class TFormScoreResult : public QDialog
{
    Q_OBJECT

public:
    TFormScoreResult(ClientServices services, QWidget* parent = nullptr);

    /// The id of the last score record the server acknowledged; empty until then.
    const QString& recordId() const { return RecordId; }
    /// Takes the id of a record the server has just acknowledged.
    void setRecordId(const QString& recordId) { RecordId = recordId; }

    /// Loads the report card of `RecordId` for the signed-in user.
    void showReportCard();
    /// Loads the report card of that record, whatever `RecordId` holds.
    void showReportCardOf(const QString& recordId);
    /// Loads the signed-in user's score history.
    void showHistory();

signals:
    /// The student asked to send the scores kept on this computer now (`Btn_SendKept`).
    void sendKeptRequested();

private:
    void FormCreate();
    void Btn_ScoreClick();
    void Btn_HistoryClick();
    void sBitBtn1Click();

    ClientServices services_;
    QString RecordId;
    QFrame* Panel_Study = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Btn_SendKept = nullptr;
    QPushButton* Btn_Score = nullptr;
    QPushButton* Btn_History = nullptr;
    QPushButton* Btn_Close = nullptr;
    QFrame* Panel_WB = nullptr;
    LazyWebView* WB1 = nullptr;
};
