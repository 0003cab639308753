#include "TForm_MakeTest.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitleHint = QStringLiteral("시험지 제목을 입력하세요.");
const QString kAudioHint = QStringLiteral("오디오 파일 입력 (필요시)");
const QString kStudyHint = QStringLiteral("문제 해설지 파일 입력");
const QString kMessageHint = QStringLiteral("학생 전달 사항을 입력해주세요.");
const QString kSubjectHint = QStringLiteral("과목명을 입력하세요.");

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("field", true);
    return label;
}

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("section", true);
    return label;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QLineEdit* hintedEdit(const char* name, const QString& hint, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(hint, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

QComboBox* comboBox(const char* name, const QStringList& items, bool editable, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    combo->addItems(items);
    combo->setMaxVisibleItems(16);
    return combo;
}

} // namespace

TForm_MakeTest::TForm_MakeTest(ClientServices services, QWidget* parent) : QDialog(parent), services_(services)
{
    setObjectName(QStringLiteral("Form_MakeTest"));
    setWindowTitle(QStringLiteral(":: 시험지 만들기"));
    resize(900, 652);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->setSpacing(12);
    body->addWidget(buildExamPanel(), 1);
    body->addWidget(buildKeyPanel());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addLayout(body, 1);

    buildHiddenControls();
    renumberQuestions();
    connect(Btn_Close, &QPushButton::clicked, this, &TForm_MakeTest::Btn_CloseClick);
}

QWidget* TForm_MakeTest::buildTopBar()
{
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("sPanel1"));
    top->setProperty("topBar", true);
    Label2 = new QLabel(QStringLiteral("* 시험지 만들기"), top);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("heading", true);
    Btn_New = button("Btn_New", QStringLiteral("새로 만들기"), top);
    Btn_Open = button("Btn_Open", QStringLiteral("불러오기"), top);
    Btn_Save = button("Btn_Save", QStringLiteral("파일 저장"), top);
    Btn_Close = button("Btn_Close", QStringLiteral("닫 기"), top);
    Btn_Upload = button("Btn_Upload", QStringLiteral("서버로 업로드"), top);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(Label2);
    row->addStretch();
    for (QPushButton* each : {Btn_New, Btn_Open, Btn_Save, Btn_Close, Btn_Upload}) {
        each->setMinimumSize(100, 36);
        each->setAutoDefault(false);
        row->addWidget(each);
    }
    return top;
}

QWidget* TForm_MakeTest::buildExamPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Exam"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(7);

    RzDateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), panel);
    RzDateTimePicker1->setObjectName(QStringLiteral("RzDateTimePicker1"));
    RzDateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimePicker1->setCalendarPopup(true);
    grid->addWidget(fieldLabel(QStringLiteral("제작날짜"), panel), 0, 0);
    grid->addWidget(RzDateTimePicker1, 0, 1);

    Ed_Title = hintedEdit("Ed_Title", kTitleHint, 100, panel);
    grid->addWidget(fieldLabel(QStringLiteral("시험 제목"), panel), 1, 0);
    grid->addWidget(Ed_Title, 1, 1, 1, 3);

    CB_Grade = comboBox("CB_Grade",
                        {QStringLiteral("수능"), QStringLiteral("고3"), QStringLiteral("고2"), QStringLiteral("고1"),
                         QStringLiteral("중3"), QStringLiteral("중2"), QStringLiteral("중1"), QStringLiteral("초6"),
                         QStringLiteral("초5"), QStringLiteral("초4"), QStringLiteral("초3")},
                        true, panel);
    CB_Grade->setCurrentText(QStringLiteral("대상 학년"));
    CB_Cat = comboBox("CB_Cat", {}, true, panel);
    CB_Cat->setCurrentText(QStringLiteral("시험 분류"));
    grid->addWidget(fieldLabel(QStringLiteral("대상 학년"), panel), 2, 0);
    grid->addWidget(CB_Grade, 2, 1);
    grid->addWidget(fieldLabel(QStringLiteral("시험 분류"), panel), 2, 2);
    grid->addWidget(CB_Cat, 2, 3);

    CB_QNo = comboBox("CB_QNo",
                      {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                       QStringLiteral("50"), QStringLiteral("60")},
                      true, panel);
    CB_QNo->setCurrentIndex(4);
    CB_QTime = comboBox("CB_QTime",
                        {QStringLiteral("무제한"), QStringLiteral("10분"), QStringLiteral("20분"),
                         QStringLiteral("30분"), QStringLiteral("50분"), QStringLiteral("60분")},
                        true, panel);
    CB_QTime->setCurrentText(QStringLiteral("60분"));
    grid->addWidget(fieldLabel(QStringLiteral("문제 갯수"), panel), 3, 0);
    grid->addWidget(CB_QNo, 3, 1);
    grid->addWidget(fieldLabel(QStringLiteral("시험 시간"), panel), 3, 2);
    grid->addWidget(CB_QTime, 3, 3);

    CB_ANo = comboBox("CB_ANo", {QStringLiteral("4지선다형"), QStringLiteral("5지선다형")}, false, panel);
    CB_ANo->setCurrentIndex(0);
    grid->addWidget(fieldLabel(QStringLiteral("객관식문항수"), panel), 4, 0);
    grid->addWidget(CB_ANo, 4, 1);

    auto* filesRow = new QHBoxLayout;
    filesRow->addWidget(sectionHeading(QStringLiteral(">> 문제 파일 "), panel));
    auto* note = new QLabel(QStringLiteral("JPG,PNG,PDF 파일 등록 가능 "), panel);
    note->setProperty("note", true);
    filesRow->addWidget(note);
    filesRow->addStretch();
    Btn_AddTestImage = button("Btn_AddTestImage", QStringLiteral("파일 등록하기"), panel);
    Btn_AddTestImage->setAutoDefault(false);
    filesRow->addWidget(Btn_AddTestImage);
    grid->addLayout(filesRow, 5, 0, 1, 4);
    LB_Files = new QListWidget(panel);
    LB_Files->setObjectName(QStringLiteral("LB_Files"));
    LB_Files->setDragDropMode(QAbstractItemView::InternalMove);
    grid->addWidget(LB_Files, 6, 0, 1, 4);

    Ed_Audio = hintedEdit("Ed_Audio", kAudioHint, 0, panel);
    sBitBtn4 = button("sBitBtn4", QStringLiteral("파일 선택"), panel);
    sBitBtn4->setAutoDefault(false);
    grid->addWidget(fieldLabel(QStringLiteral("오디오 파일"), panel), 7, 0);
    grid->addWidget(Ed_Audio, 7, 1, 1, 2);
    grid->addWidget(sBitBtn4, 7, 3);

    Ed_Study = hintedEdit("Ed_Study", kStudyHint, 0, panel);
    Btn_Study = button("Btn_Study", QStringLiteral("파일 선택"), panel);
    Btn_Study->setAutoDefault(false);
    grid->addWidget(fieldLabel(QStringLiteral("해설  파일 "), panel), 8, 0);
    grid->addWidget(Ed_Study, 8, 1, 1, 2);
    grid->addWidget(Btn_Study, 8, 3);

    grid->addWidget(sectionHeading(QStringLiteral(">> 안내 메시지 입력"), panel), 9, 0, 1, 4);
    Memo_Message = new QPlainTextEdit(kMessageHint, panel);
    Memo_Message->setObjectName(QStringLiteral("Memo_Message"));
    Memo_Message->setToolTip(kMessageHint);
    Memo_Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(Memo_Message, 10, 0, 1, 4);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 3);
    grid->setRowStretch(10, 2);
    return panel;
}

QWidget* TForm_MakeTest::buildKeyPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Key"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 12, 10, 10);
    column->addWidget(sectionHeading(QStringLiteral(">> 정답 입력"), panel));

    AdvStringGrid1 = new QTableWidget(kDefaultQuestionCount, 3, panel);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("문제번호"), QStringLiteral("문제형식"), QStringLiteral("정답")});
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(22);
    AdvStringGrid1->horizontalHeader()->setFixedHeight(22);
    AdvStringGrid1->horizontalHeader()->setHighlightSections(false);
    AdvStringGrid1->setColumnWidth(0, 60);
    AdvStringGrid1->setColumnWidth(1, 130);
    AdvStringGrid1->setColumnWidth(2, 149);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    AdvStringGrid1->setFixedWidth(60 + 130 + 149 + 2 * AdvStringGrid1->frameWidth() +
                                  AdvStringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    column->addWidget(AdvStringGrid1, 1);
    return panel;
}

void TForm_MakeTest::buildHiddenControls()
{
    Ed_Subject = hintedEdit("Ed_Subject", kSubjectHint, 50, this);
    CB_TestType = comboBox("CB_TestType", {}, false, this);
    CB_TestType->setToolTip(QStringLiteral("문제 형식"));
    Lb_Status = new QLabel(QStringLiteral("시험지 출제하기"), this);
    Lb_Status->setObjectName(QStringLiteral("Lb_Status"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    BitBtn1 = button("BitBtn1", QStringLiteral("test GUID"), this);
    for (QWidget* hidden : std::initializer_list<QWidget*>{Ed_Subject, CB_TestType, Lb_Status, Memo1, PB1, BitBtn1}) {
        hidden->setVisible(false);
    }
}

void TForm_MakeTest::renumberQuestions()
{
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        AdvStringGrid1->setItem(row, 0, number);
    }
}

void TForm_MakeTest::Btn_CloseClick()
{
    close();
}
