#pragma once

#include <QDialog>

#include "app/ClientServices.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

/// The authoring window: the exam's information, its page files, audio, explanation file,
/// message for the students and the answer key grid.
class TForm_MakeTest : public QDialog
{
    Q_OBJECT

public:
    TForm_MakeTest(ClientServices services, QWidget* parent = nullptr);

    /// Question rows of the answer key grid.
    static constexpr int kDefaultQuestionCount = 50;

private:
    QWidget* buildTopBar();
    QWidget* buildExamPanel();
    QWidget* buildKeyPanel();
    void buildHiddenControls();
    void renumberQuestions();
    void Btn_CloseClick();

    ClientServices services_;

    QLabel* Label2 = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Close = nullptr;
    QPushButton* Btn_Upload = nullptr;

    QDateTimeEdit* RzDateTimePicker1 = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QComboBox* CB_Grade = nullptr;
    QComboBox* CB_Cat = nullptr;
    QComboBox* CB_QNo = nullptr;
    QComboBox* CB_QTime = nullptr;
    QComboBox* CB_ANo = nullptr;
    QListWidget* LB_Files = nullptr;
    QPushButton* Btn_AddTestImage = nullptr;
    QLineEdit* Ed_Audio = nullptr;
    QPushButton* sBitBtn4 = nullptr;
    QLineEdit* Ed_Study = nullptr;
    QPushButton* Btn_Study = nullptr;
    QPlainTextEdit* Memo_Message = nullptr;
    QTableWidget* AdvStringGrid1 = nullptr;

    QLineEdit* Ed_Subject = nullptr;
    QComboBox* CB_TestType = nullptr;
    QLabel* Lb_Status = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* PB1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
