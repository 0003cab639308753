/*
 * Runs the exam authoring window: the teacher fills in exam fields, page files, an audio path, an
 * explanation path, a message and an answer-key grid. The content can be saved as a package,
 * loaded back from a package for editing, or built and uploaded to the server. The widgets are
 * made once in the constructor; draft() reads them all into an AuthoringDraft and applyDraft()
 * writes one back, count before rows. Builds and reopenings run on a one-thread pool and report
 * back through queued calls to the window thread, while busy_ disables the top buttons and keeps
 * the window open. Showing the window asks the server for the category list and then the grade
 * list, until each has arrived once.
 */
#include "TForm_MakeTest.h"

#include "app/ClientGlobals.h"
#include "app/MessageBoxes.h"
#include "app/SharedHelpers.h"
#include "app/TProgressForm.h"
#include "app/TopBar.h"
#include "authoring/AuthoringLists.h"
#include "authoring/PackageBuilder.h"
#include "authoring/PackageReopener.h"
#include "authoring/UploadForm.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/ServerRequest.h"
#include "server/UserAgents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Aliases of the shared hint texts. hintedEdit also stores each hint as its edit's tool tip, and
// eventFilter reads it back from there for line edits; the message memo uses kMessageHint
// directly.
const QString& kTitleHint = AuthoringHints::kTitle;
const QString& kAudioHint = AuthoringHints::kAudio;
const QString& kStudyHint = AuthoringHints::kStudy;
const QString& kMessageHint = AuthoringHints::kMessage;
const QString& kSubjectHint = AuthoringHints::kSubject;

// The seam lives in a function-local static, so one setting serves every window. When it holds a
// callable, chooseFile calls it with the dialog kind and its filter instead of opening a Qt
// dialog.
TForm_MakeTest::FileDialogSeam& fileDialogSeam()
{
    static TForm_MakeTest::FileDialogSeam seam;
    return seam;
}

/// Column 1 offers the choices of "type.dat"; column 2 completes from the answers typed so far.
class AnswerGridDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference to the globals and reads the program folder from it each time a type
    // editor opens, so the globals must outlive the delegate.
    AnswerGridDelegate(const ClientGlobals& globals, QObject* parent) : QStyledItemDelegate(parent), globals_(globals)
    {
    }

    // Column 1 gets a combo box of the type choices. Every other column gets Qt's default editor,
    // and when that is a line edit it gains a completer. Column 0 never reaches here, because
    // renumberQuestions leaves its items without the editable flag.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 1) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("TypeEditor"));
            // Read on every edit, so a "type.dat" changed while the program runs is offered at once.
            combo->addItems(ReadTypeChoices(globals_.ProgramFolder));
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setObjectName(QStringLiteral("AnswerEditor"));
            // The completer's list is a snapshot taken when the editor opens, and the line edit
            // owns it. Case-sensitive matching keeps answers that differ only in case apart.
            auto* completer = new QCompleter(earlierAnswers(index), line);
            completer->setCaseSensitivity(Qt::CaseSensitive);
            line->setCompleter(completer);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A cell text that is not among the choices stays selected as it is, so opening the
            // editor never changes the key by itself.
            const QString text = index.data().toString();
            // The text goes in front, so a cell text missing from "type.dat" (such as one kept
            // behind "?," for an unknown key letter) shows as the selected item instead of the
            // combo falling back to its first choice.
            if (combo->findText(text, Qt::MatchExactly) < 0) {
                combo->insertItem(0, text);
            }
            combo->setCurrentText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The combo is not editable, so currentText is one of its items, including a text
            // inserted by setEditorData.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Qt installs the delegate as filter on each editor it creates. Trace on a 10-row grid: Enter
    // on question 3's type moves to question 3's answer, and Enter on question 3's answer moves to
    // question 4's type. Enter on question 10's answer commits and closes the editor but moves
    // nowhere. Returning true keeps the base delegate from handling the same Enter again.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Enter keeps the teacher typing: the cell is taken and the next cell opens.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            auto* grid = qobject_cast<QTableWidget*>(parent());
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor != nullptr && grid != nullptr) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Type, answer, then the next question's type; moving there opens its editor.
                const int row = grid->currentRow();
                const bool onType = grid->currentColumn() == 1;
                if (onType || row + 1 < grid->rowCount()) {
                    grid->setCurrentCell(onType ? row : row + 1, onType ? 2 : 1);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Collects the answer column of every row except the one being edited, in row order, skipping
    // empty and repeated texts. Example: answers "3", "", "3", "5" with the fourth row being
    // edited give just "3".
    static QStringList earlierAnswers(const QModelIndex& index)
    {
        QStringList answers;
        const QAbstractItemModel* model = index.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString answer = model->index(row, 2).data().toString();
            if (row != index.row() && !answer.isEmpty() && !answers.contains(answer)) {
                answers.append(answer);
            }
        }
        return answers;
    }

    const ClientGlobals& globals_;
};

/// Refills a list box from a server reply while keeping the text the teacher sees.
void refillCombo(QComboBox* combo, const QStringList& items)
{
    // clear() can change the shown text of an editable combo, so the text read before is written
    // back afterwards, whether or not the new items contain it.
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentText(shown);
}

/// The hidden test button's text: a new guid, its length, and its braced, dashed form.
QString guidTestText()
{
    // NewGuidHex is split into groups of 8, 4, 4 and 4 characters plus the rest; for a
    // 32-character string the last group has 12. The result reads: the hex, a colon, the length, a
    // comma, then the braced form in single quotes.
    const QString hex = NewGuidHex();
    const QString dashed = QStringLiteral("{%1-%2-%3-%4-%5}")
                               .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20));
    return hex + u':' + QString::number(hex.size()) + u',' + u'\'' + dashed + u'\'';
}

// The minimum width is fixed at the size hint, so the grid layout never squeezes a caption.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("field", true);
    label->setMinimumWidth(label->sizeHint().width());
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

// The edit starts out showing its hint. The hint is also its tool tip, which eventFilter uses to
// tell a hint from typed text. A maxLength of 0 or less leaves Qt's default limit.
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

// Editable combos accept text that is none of their items; draft() reads currentText, so a typed
// value is taken as it is.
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

// Order matters here. The panels create the visible widgets, and the hidden controls follow
// because Ed_Subject and BitBtn1 are wired up too. connectHandlers runs last, since it
// dereferences all of them. The count combo's starting index is set before its handler is
// connected, so the grid keeps kDefaultQuestionCount rows until the count text changes.
TForm_MakeTest::TForm_MakeTest(ClientServices services, QWidget* parent)
    : QDialog(parent), services_(services), progress_(std::make_unique<TProgressForm>())
{
    // One build at a time: builds share the scratch archive and the staging folder.
    pool_.setMaxThreadCount(1);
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
    connectHandlers();
}

// The pool's tasks capture this; waiting here lets a running build or reopening finish before the
// window's members are destroyed.
TForm_MakeTest::~TForm_MakeTest()
{
    pool_.waitForDone();
}

void TForm_MakeTest::setFileDialogSeam(FileDialogSeam seam)
{
    fileDialogSeam() = std::move(seam);
}

// Each entry is a caption followed by its patterns in parentheses, with entries separated by ";;".
// Qt takes the patterns from the last parenthesized group, so captions may hold parentheses of
// their own. A value outside the five cases yields an empty filter.
QString TForm_MakeTest::filterOf(FileDialog dialog)
{
    switch (dialog) {
    case FileDialog::ODQ1:
        return QStringLiteral("All (*.jpg;*.png;*.jpeg;*.pdf) (*.jpg *.png *.jpeg *.pdf);;"
                              "JPEG Image File (*.jpg) (*.jpg);;PNG Image File (*.png) (*.png);;"
                              "PDF File (*.pdf) (*.pdf)");
    case FileDialog::OD1:
        return QStringLiteral("Audio files (*.mp3) (*.mp3)");
    case FileDialog::OSD1:
        return QStringLiteral("All Files(*.pdf,*.hwp,*.mht) (*.pdf *.hwp *.mht);;PDF File (*.pdf);;"
                              "HWP File (*.hwp);;HTML File (*.mht)");
    case FileDialog::SD1:
        return QStringLiteral("ZeltarEX 시험문제파일(*.QTZ) (*.QTZ)");
    case FileDialog::ODL1:
        return QStringLiteral("ZeltarEx 시험문제파일(*.QTZ) (*.QTZ)");
    }
    return {};
}

// The line edits, the message memo and the file list report to eventFilter. The list's viewport is
// watched separately: mouse presses and drag events go to it, while key events go to the list
// itself.
void TForm_MakeTest::connectHandlers()
{
    connect(Btn_Close, &QPushButton::clicked, this, &TForm_MakeTest::Btn_CloseClick);
    connect(Btn_New, &QPushButton::clicked, this, &TForm_MakeTest::Btn_NewClick);
    connect(Btn_Save, &QPushButton::clicked, this, &TForm_MakeTest::Btn_SaveClick);
    connect(Btn_Open, &QPushButton::clicked, this, &TForm_MakeTest::Btn_OpenClick);
    connect(Btn_Upload, &QPushButton::clicked, this, &TForm_MakeTest::Btn_UploadClick);
    connect(Btn_AddTestImage, &QPushButton::clicked, this, &TForm_MakeTest::Btn_AddTestImageClick);
    connect(sBitBtn4, &QPushButton::clicked, this, &TForm_MakeTest::sBitBtn4Click);
    connect(Btn_Study, &QPushButton::clicked, this, &TForm_MakeTest::Btn_StudyClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_MakeTest::BitBtn1Click);
    connect(CB_QNo, &QComboBox::currentTextChanged, this, &TForm_MakeTest::CB_QNoChange);
    for (QWidget* watched : std::initializer_list<QWidget*>{Ed_Title, Ed_Audio, Ed_Study, Ed_Subject, Memo_Message,
                                                            LB_Files, LB_Files->viewport()}) {
        watched->installEventFilter(this);
    }
    // The delegate is parented to the grid and is destroyed with it.
    AdvStringGrid1->setItemDelegate(new AnswerGridDelegate(services_.globals, AdvStringGrid1));
}

// autoDefault is turned off, so Enter in a field or in the grid never presses one of these buttons
// as the dialog's default. The same five buttons are the ones setBusy toggles.
QWidget* TForm_MakeTest::buildTopBar()
{
    const TopBar bar = MakeTopBar(this, QStringLiteral("* 시험지 만들기"));
    QFrame* top = bar.frame;
    Label2 = bar.heading;
    Btn_New = button("Btn_New", QStringLiteral("새로 만들기"), top);
    Btn_Open = button("Btn_Open", QStringLiteral("불러오기"), top);
    Btn_Save = button("Btn_Save", QStringLiteral("파일 저장"), top);
    Btn_Close = button("Btn_Close", QStringLiteral("닫 기"), top);
    Btn_Upload = button("Btn_Upload", QStringLiteral("서버로 업로드"), top);
    for (QPushButton* each : {Btn_New, Btn_Open, Btn_Save, Btn_Close, Btn_Upload}) {
        each->setMinimumSize(100, 36);
        each->setAutoDefault(false);
        bar.row->addWidget(each);
    }
    return top;
}

// Lays out the exam fields in a four-column grid whose columns 1 and 3 stretch. The file list and
// the message share the spare height, 3 to 2.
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
    // The editable combos open with a caption that is not one of their items. draft() reads
    // currentText, so an untouched grade or category comes out as this caption.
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

    // Not editable: draft() reads the index, 0 for four choices and 1 for five.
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
    // Qt starts the drag; the drop itself is handled in eventFilter, by the items under the points.
    LB_Files->setDragDropMode(QAbstractItemView::InternalMove);
    LB_Files->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport accepts drops, so internal moves reach eventFilter's Drop branch; drags from
    // elsewhere are refused there.
    LB_Files->viewport()->setAcceptDrops(true);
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

    // Three columns: the read-only number, the type chosen from "type.dat", and the answer.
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
    // These triggers include a change of the current cell, so moving to a cell opens its editor.
    AdvStringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The width is the three column widths, plus the frame on both sides, a vertical scroll bar
    // and 2 pixels, so the columns fit without a horizontal scroll bar.
    AdvStringGrid1->setFixedWidth(60 + 130 + 149 + 2 * AdvStringGrid1->frameWidth() +
                                  AdvStringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    column->addWidget(AdvStringGrid1, 1);
    return panel;
}

// These controls are children of the dialog but sit in no layout and stay hidden. Ed_Subject is
// cleared by a new exam, PB1 follows the upload, and BitBtn1 is connected to BitBtn1Click.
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

// Replaces the column 0 item of every row with the row's number. Each item is flagged enabled
// only, so it is neither selectable nor editable and no editor opens on it. Called after each
// change of the row count.
void TForm_MakeTest::renumberQuestions()
{
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        AdvStringGrid1->setItem(row, 0, number);
    }
}

// Reads the widgets as they are. A field still showing its hint yields the hint text, and the page
// files come in the list's current order, which drag and drop can change.
AuthoringDraft TForm_MakeTest::draft() const
{
    AuthoringDraft result;
    result.title = Ed_Title->text();
    result.grade = CB_Grade->currentText();
    result.category = CB_Cat->currentText();
    result.questionCountText = CB_QNo->currentText();
    result.testTimeText = CB_QTime->currentText();
    result.choiceIndex = CB_ANo->currentIndex();
    result.pageFiles.clear();
    for (int row = 0; row < LB_Files->count(); ++row) {
        result.pageFiles.append(LB_Files->item(row)->text());
    }
    result.audioPath = Ed_Audio->text();
    result.studyPath = Ed_Study->text();
    result.message = Memo_Message->toPlainText();
    result.rows = rows();
    return result;
}

// Setting the count text fires CB_QNoChange only if the text differs, and that resizes the grid.
// setRows then sets the row count to the number of rows given, so the rows decide the final size.
void TForm_MakeTest::applyDraft(const AuthoringDraft& draft)
{
    Ed_Title->setText(draft.title);
    CB_Grade->setCurrentText(draft.grade);
    CB_Cat->setCurrentText(draft.category);
    // The count first: it sizes the grid, then the rows fill it.
    CB_QNo->setCurrentText(draft.questionCountText);
    CB_QTime->setCurrentText(draft.testTimeText);
    CB_ANo->setCurrentIndex(draft.choiceIndex);
    LB_Files->clear();
    LB_Files->addItems(draft.pageFiles);
    Ed_Audio->setText(draft.audioPath);
    Ed_Study->setText(draft.studyPath);
    Memo_Message->setPlainText(draft.message);
    setRows(draft.rows);
}

// Returns one entry per grid row. A cell without an item, as rows added by setRowCount have, reads
// as an empty string.
QList<AnswerGridRow> TForm_MakeTest::rows() const
{
    QList<AnswerGridRow> result;
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        const QTableWidgetItem* type = AdvStringGrid1->item(row, 1);
        const QTableWidgetItem* answer = AdvStringGrid1->item(row, 2);
        result.append({type != nullptr ? type->text() : QString(), answer != nullptr ? answer->text() : QString()});
    }
    return result;
}

// setItem replaces and deletes the previous items in columns 1 and 2; column 0 is rebuilt
// afterwards for the new row count.
void TForm_MakeTest::setRows(const QList<AnswerGridRow>& rows)
{
    AdvStringGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        AdvStringGrid1->setItem(row, 1, new QTableWidgetItem(rows.at(row).typeCell));
        AdvStringGrid1->setItem(row, 2, new QTableWidgetItem(rows.at(row).answer));
    }
    renumberQuestions();
}

// Spontaneous show events come from the window system, such as restoring a minimized window; only
// shows caused by the program run FormShow.
void TForm_MakeTest::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TForm_MakeTest::FormShow()
{
    RzDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    // The grid is read, its type cells are rewritten by FillTypeCellsForShowing, and it is written
    // back: the answers stay while the type cells change.
    QList<AnswerGridRow> shown = rows();
    FillTypeCellsForShowing(shown);
    setRows(shown);
    // A program folder the teacher cannot write still opens the window; the grid then offers
    // whatever "type.dat" holds, or nothing.
    (void)EnsureTypeFile(services_.globals.ProgramFolder);
    // A list counts as fetched once its trimmed reply is stored. The category reply itself starts
    // the grade request, so the second branch runs only when the categories arrived earlier and
    // the grades did not.
    if (CategoryListReply.isEmpty()) {
        requestCategoryList();
    } else if (GradeListReply.isEmpty()) {
        requestGradeList();
    }
}

void TForm_MakeTest::requestCategoryList()
{
    // The category list is requested per group of the signed-in user, while the grade list takes
    // no user value.
    const QString address = CategoryListAddress(services_.globals.ServerBase, services_.globals.signedInUser.groupId);
    ServerRequest* request = services_.server.get(address, QString::fromLatin1(UserAgents::kDefault));
    connect(request, &ServerRequest::finished, this, [this](const ServerReply& reply) {
        // A failure is silent and leaves the grade list for the next showing too.
        if (!reply.ok) {
            return;
        }
        // An empty trimmed reply leaves the combo and the stored reply untouched, so the next
        // showing asks again.
        const QString trimmed = TrimListReply(reply.text());
        if (!trimmed.isEmpty()) {
            refillCombo(CB_Cat, SplitListReply(trimmed));
            CategoryListReply = trimmed;
        }
        if (GradeListReply.isEmpty()) {
            requestGradeList();
        }
    });
}

void TForm_MakeTest::requestGradeList()
{
    const QString address = EndpointAddress(services_.globals.ServerBase, Endpoints::kGradeList);
    ServerRequest* request = services_.server.get(address, QString::fromLatin1(UserAgents::kDefault));
    connect(request, &ServerRequest::finished, this, [this](const ServerReply& reply) {
        if (!reply.ok) {
            return;
        }
        const QString trimmed = TrimListReply(reply.text());
        if (!trimmed.isEmpty()) {
            refillCombo(CB_Grade, SplitListReply(trimmed));
            GradeListReply = trimmed;
        }
    });
}

void TForm_MakeTest::CB_QNoChange(const QString& text)
{
    // The count combo is editable and signals on every keystroke; a text QuestionRowsFor does not
    // accept leaves the grid as it is. Shrinking drops the last rows with their answers. Going
    // from "20" to "10" loses questions 11 to 20, and going back gives them empty cells.
    const std::optional<int> count = QuestionRowsFor(text);
    if (!count) {
        return;
    }
    AdvStringGrid1->setRowCount(*count);
    renumberQuestions();
}

// Swaps hint text in and out on focus. A writable line edit uses its tool tip as the hint, with
// TextOnEnter on focus in and TextOnExit on focus out. The memo is rewritten on focus in only when
// MessageOnEnter changes its text, since setPlainText resets the cursor and undo history. On focus
// out it gets the hint back only when left empty.
bool TForm_MakeTest::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && !edit->isReadOnly()) {
        if (type == QEvent::FocusIn) {
            edit->setText(TextOnEnter(edit->text(), edit->toolTip()));
        } else if (type == QEvent::FocusOut) {
            edit->setText(TextOnExit(edit->text(), edit->toolTip()));
        }
    } else if (watched == Memo_Message) {
        if (type == QEvent::FocusIn) {
            const QString entered = MessageOnEnter(Memo_Message->toPlainText(), kMessageHint);
            if (entered != Memo_Message->toPlainText()) {
                Memo_Message->setPlainText(entered);
            }
        } else if (type == QEvent::FocusOut && Memo_Message->toPlainText().isEmpty()) {
            Memo_Message->setPlainText(TextOnExit(QString(), kMessageHint));
        }
    } else if (watched == LB_Files && type == QEvent::KeyRelease) {
        // Delete removes the selected file item; the list allows single selection, so at most one
        // goes. Deleting a QListWidgetItem takes it out of the list.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            const QList<QListWidgetItem*> selected = LB_Files->selectedItems();
            for (QListWidgetItem* item : selected) {
                delete item;
            }
        }
    } else if (watched == LB_Files->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            // The press point is kept for LB_FilesDragDrop, which finds the dragged item under it.
            DragStartPoint = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (type == QEvent::DragMove || type == QEvent::DragEnter) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Drags from anywhere but this list, such as files from outside the program, are
            // refused and consumed. A DragEnter event is also a QDragMoveEvent, so one cast serves
            // both.
            if (drag->source() != LB_Files) {
                drag->ignore();
                return true;
            }
        } else if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            LB_FilesDragDrop(drop->position().toPoint());
            // The move is done; Qt must not move the item a second time.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the item under the press point to the row of the item under the drop point; a press or
// drop on empty space does nothing. Example with A, B, C, D: dragging A onto C gives B, C, A, D,
// and dragging D onto B gives A, D, B, C.
void TForm_MakeTest::LB_FilesDragDrop(const QPoint& dropPoint)
{
    const QListWidgetItem* source = LB_Files->itemAt(DragStartPoint);
    const QListWidgetItem* target = LB_Files->itemAt(dropPoint);
    if (source == nullptr || target == nullptr) {
        return;
    }
    const int from = LB_Files->row(source);
    const int to = LB_Files->row(target);
    LB_Files->insertItem(to, LB_Files->takeItem(from));
    LB_Files->setCurrentRow(to);
}

// A set seam answers first. Otherwise only the save kind opens a save dialog. An empty result
// means the teacher cancelled, and every caller then does nothing.
QString TForm_MakeTest::chooseFile(FileDialog dialog)
{
    if (fileDialogSeam()) {
        return fileDialogSeam()(dialog, filterOf(dialog));
    }
    if (dialog == FileDialog::SD1) {
        return QFileDialog::getSaveFileName(this, QString(), QString(), filterOf(dialog));
    }
    return QFileDialog::getOpenFileName(this, QString(), QString(), filterOf(dialog));
}

void TForm_MakeTest::Btn_AddTestImageClick()
{
    const QString path = chooseFile(FileDialog::ODQ1);
    if (!path.isEmpty()) {
        // Paths are stored with native separators; the same file can be added twice.
        LB_Files->addItem(QDir::toNativeSeparators(path));
    }
}

void TForm_MakeTest::sBitBtn4Click()
{
    const QString path = chooseFile(FileDialog::OD1);
    if (!path.isEmpty()) {
        Ed_Audio->setText(QDir::toNativeSeparators(path));
    }
}

void TForm_MakeTest::Btn_StudyClick()
{
    const QString path = chooseFile(FileDialog::OSD1);
    if (!path.isEmpty()) {
        Ed_Study->setText(QDir::toNativeSeparators(path));
    }
}

// Starts from the current draft, so ResetForNewExam decides which fields keep their values. The
// exam guid and the reopened flag are cleared because GuidForBuild reads both at the next build.
void TForm_MakeTest::Btn_NewClick()
{
    AuthoringDraft fresh = draft();
    ResetForNewExam(fresh);
    applyDraft(fresh);
    Ed_Subject->clear();
    LoadedFromPackage = false;
    services_.globals.ExamGuid.clear();
}

void TForm_MakeTest::Btn_CloseClick()
{
    close();
}

void TForm_MakeTest::BitBtn1Click()
{
    // The button is hidden; when clicked, the box shows a fresh guid in the form guidTestText
    // builds.
    InfoBox(guidTestText());
}

// Escape reaches reject, while closing the window or Btn_Close reaches closeEvent; both are
// refused while busy_ is set.
void TForm_MakeTest::reject()
{
    // A running build or upload reports to this window; it stays until that is done.
    if (!busy_) {
        QDialog::reject();
    }
}

void TForm_MakeTest::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Only the five top buttons are disabled and the fields stay editable. A running build ignores
// such edits, because it works on a draft copied when it started.
void TForm_MakeTest::setBusy(bool busy)
{
    busy_ = busy;
    for (QPushButton* each : {Btn_New, Btn_Open, Btn_Save, Btn_Close, Btn_Upload}) {
        each->setEnabled(!busy);
    }
}

// Progress goes to the separate progress window, not to PB1.
void TForm_MakeTest::reportProgress(int position, const QString& caption)
{
    progress_->showProgress(caption, position);
}

// Ends each save, reopening and upload on every outcome, re-enabling the buttons before
// workFinished is emitted.
void TForm_MakeTest::finishWork()
{
    setBusy(false);
    emit workFinished();
}

// Checks the draft, fixes the guid and copies the builder, then builds on the pool. A failed check
// emits workFinished without touching busy_, which was never set. After a successful build,
// onBuilt runs on the window thread and must end with finishWork. Both callers' callbacks do so;
// the upload's does it through UploadPackage's reply.
void TForm_MakeTest::startBuild(const QString& target, std::function<void(const QString& packagePath)> onBuilt)
{
    const AuthoringDraft content = draft();
    if (Status checked = CheckDraftForBuild(content); !checked) {
        InfoBox(checked.error());
        emit workFinished();
        return;
    }
    const QString guid = GuidForBuild(LoadedFromPackage, services_.globals.ExamGuid);
    const PackageBuilder builder(services_.globals.ProgramFolder, services_.globals.settings.packagePassword);
    setBusy(true);
    reportProgress(0, kBuildCaption);
    // Everything the build reads is captured by value, so edits made during the build do not reach
    // it.
    pool_.start([this, builder, content, guid, target, onBuilt = std::move(onBuilt)] {
        // Progress arrives on this worker thread; the window is only touched on its own thread.
        const BuildProgress progress = [this](int position, const QString& caption) {
            QMetaObject::invokeMethod(
                this, [this, position, caption] { reportProgress(position, caption); }, Qt::QueuedConnection);
        };
        const Result<BuiltPackage> built = builder.BuildPackage(content, guid, target, progress);
        // The result is posted back with the window as context object, so it runs on the window's
        // thread.
        QMetaObject::invokeMethod(
            this,
            [this, built, onBuilt] {
                if (!built) {
                    progress_->close();
                    InfoBox(built.error());
                    finishWork();
                    return;
                }
                // The built package's guid becomes the exam guid and the reopened flag drops;
                // later builds pass these values to GuidForBuild.
                services_.globals.ExamGuid = built.value().guid;
                LoadedFromPackage = false;
                onBuilt(built.value().path);
            },
            Qt::QueuedConnection);
    });
}

void TForm_MakeTest::Btn_SaveClick()
{
    const QString chosen = chooseFile(FileDialog::SD1);
    if (chosen.isEmpty()) {
        return;
    }
    // The callback ignores the path and only ends the save. The package goes to PackageTargetPath
    // of the chosen name.
    startBuild(PackageTargetPath(chosen), [this](const QString&) {
        progress_->close();
        InfoBox(kSavedMessage);
        finishWork();
    });
}

void TForm_MakeTest::Btn_OpenClick()
{
    const QString chosen = chooseFile(FileDialog::ODL1);
    if (chosen.isEmpty()) {
        return;
    }
    // The reopener and a snapshot of the current draft are made on the window thread, so the
    // worker touches no widget.
    const PackageReopener reopener(services_.globals.ProgramFolder, services_.globals.settings.packagePassword);
    const AuthoringDraft current = draft();
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pool_.start([this, reopener, chosen, current] {
        const Result<ReopenedPackage> reopened = reopener.reopen(chosen, current);
        QMetaObject::invokeMethod(
            this,
            [this, reopened] {
                // The wait cursor is restored on both outcomes. On failure the window keeps its
                // content and its exam guid.
                QApplication::restoreOverrideCursor();
                if (reopened) {
                    applyDraft(reopened.value().draft);
                    services_.globals.ExamGuid = reopened.value().guid;
                    // Marks the content as reopened, which GuidForBuild reads at the next build.
                    LoadedFromPackage = true;
                } else {
                    InfoBox(reopened.error());
                }
                finishWork();
            },
            Qt::QueuedConnection);
    });
}

void TForm_MakeTest::Btn_UploadClick()
{
    // Nothing is built unless the teacher answers Yes.
    if (AskBox(kUploadQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    const AuthoringDraft content = draft();
    const QString folder = services_.globals.ProgramFolder;
    // The guid decides nothing but the name of an untitled package; the build picks the real one.
    const QString target =
        UploadPackagePath(folder, content.title, GuidForBuild(LoadedFromPackage, services_.globals.ExamGuid));
    // mkpath creates every missing folder above the target before the build writes there.
    QDir().mkpath(QFileInfo(target).absolutePath());
    startBuild(target, [this, content](const QString& packagePath) {
        // By the time this runs, startBuild has stored the built guid in ExamGuid, so the upload
        // sends the package's own guid. content was read in the same call as startBuild's draft,
        // with no event handling between, so both match.
        UploadPackage(packagePath, services_.globals.ExamGuid, content);
    });
}

// Posts the built package as a multipart form with the draft's fields. Progress goes to PB1 and
// the progress window; the finished reply closes the progress, shows the interpreted message and
// ends the work.
void TForm_MakeTest::UploadPackage(const QString& packagePath, const QString& guid, const AuthoringDraft& draft)
{
    const UploadForm form =
        BuildUploadForm(services_.globals.ServerBase, services_.globals.signedInUser, guid, draft, packagePath);
    const FormFile file{form.file.fieldName, form.file.fileName, form.file.path, form.file.contentType};
    // The counters start at zero, so no figure from an earlier upload is shown before the first
    // progress signal.
    WorkTotal = 0;
    WorkDone = 0;
    reportProgress(0, kUploadCaption);
    ServerRequest* request =
        services_.server.postForm(form.address, form.fields, QString::fromLatin1(UserAgents::kDefault), file);
    connect(request, &ServerRequest::uploadProgress, this, [this](qint64 sent, qint64 total) {
        WorkDone = sent;
        WorkTotal = total;
        PB1->setMaximum(100);
        PB1->setValue(TransferPercent(WorkDone, WorkTotal));
        // No event pumping here: running the event loop inside the reply's own signal stalls
        // the body's upload once it spans more than one chunk. The loop runs anyway.
        progress_->setCaption(kUploadCaption);
        progress_->setPosition(TransferPercent(WorkDone, WorkTotal));
        progress_->show();
    });
    // packagePath is captured so it can be passed on to InterpretUploadReply along with the reply.
    connect(request, &ServerRequest::finished, this, [this, packagePath](const ServerReply& reply) {
        progress_->close();
        InfoBox(InterpretUploadReply(reply, packagePath).message);
        finishWork();
    });
}
