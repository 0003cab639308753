#include "DemoSeeder.h"

#include "authoring/TestInfoWriter.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace webapp {

namespace {

// Fixed guids, so seeding again replaces the demo exams instead of adding more.
const QString kPictureExamGuid = QStringLiteral("D3E0A1B2C3D4E5F60718293A4B5C6D01");
const QString kPdfExamGuid = QStringLiteral("D3E0A1B2C3D4E5F60718293A4B5C6D02");

const QString kListeningScript =
    QStringLiteral("Number one. Woman: What is your favorite color? Man: My favorite color is green. "
                   "Number two. Man: How do you go to school? Woman: I go to school by bus.");

bool copyResource(const QString& resource, const QString& target)
{
    QFile::remove(target);
    return QFile::copy(resource, target) && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

/// Speaks the listening script into an MP3 with espeak-ng and lame. Empty with a note when either
/// tool is missing or fails.
QString makeListeningAudio(const QString& folder, const std::function<void(const QString&)>& say)
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (espeak.isEmpty() || lame.isEmpty()) {
        say(QStringLiteral("note: espeak-ng or lame is not installed, so the picture exam has no audio"));
        return {};
    }
    const QString wav = folder + QStringLiteral("/listening.wav");
    const QString mp3 = folder + QStringLiteral("/listening.mp3");
    auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    if (!run(espeak, {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-s"), QStringLiteral("140"),
                      QStringLiteral("-w"), wav, kListeningScript}) ||
        !run(lame, {QStringLiteral("--quiet"), wav, mp3}) || !QFile::exists(mp3)) {
        say(QStringLiteral("note: making the MP3 with espeak-ng and lame failed, so the picture exam has no audio"));
        return {};
    }
    QFile::remove(wav);
    return QStringLiteral("listening.mp3");
}

QList<DraftQuestion> keyOf(const QStringList& lines)
{
    QList<DraftQuestion> questions;
    for (const QString& line : lines) {
        questions.append({line.section(u':', 0, 0), line.section(u':', 1)});
    }
    return questions;
}

/// Writes the package from a staging folder and lists it in the teacher's group, through the same
/// checks an upload passes.
Status publish(WebApp& app, const UserRecord& teacher, const PackageDraft& draft, const QString& staging,
               const std::function<void(const QString&)>& say)
{
    if (Status written = WriteTestInfoFile(draft, staging + u'/' + QLatin1String(kTestInfoFileName)); !written) {
        return written;
    }
    const QTemporaryDir out;
    const QString packagePath = out.filePath(QStringLiteral("demo.QTZ"));
    if (Status packed = PackageWriter::packFolder(staging, packagePath, app.options().packagePassword); !packed) {
        return packed;
    }
    Result<std::unique_ptr<IncomingPackage>> incoming = app.catalogue().receive();
    if (!incoming) {
        return incoming.status();
    }
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        return Status::failure(QStringLiteral("cannot read %1").arg(packagePath));
    }
    const QByteArray bytes = package.readAll();
    if (!incoming.value()->append(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        return Status::failure(QStringLiteral("cannot store the demo package"));
    }
    const FormValues form{{QStringLiteral("userid"), teacher.userId},   {QStringLiteral("academy"), teacher.groupId},
                          {QStringLiteral("userlevel"), teacher.level}, {QStringLiteral("guid"), draft.guid},
                          {QStringLiteral("title"), draft.title},       {QStringLiteral("subject"), draft.subject},
                          {QStringLiteral("grade"), draft.target}};
    Outcome<PackageRecord> listed = app.catalogue().upload(teacher, form, *incoming.value());
    if (!listed) {
        return Status::failure(listed.refused().message);
    }
    say(QStringLiteral("exam \"%1\" listed as package %2 (%3 bytes)")
            .arg(draft.title)
            .arg(listed->id)
            .arg(listed->size));
    return {};
}

} // namespace

Status SeedDemo(WebApp& app, const std::function<void(const QString&)>& say)
{
    NewAccount teacher{kDemoTeacherId,
                       kDemoTeacherPassword,
                       QStringLiteral("T"),
                       QStringLiteral("김선생"),
                       QStringLiteral("제타고등학교"),
                       QString(),
                       QStringLiteral("제타학원"),
                       kDemoGroup};
    NewAccount student{kDemoStudentId,
                       kDemoStudentPassword,
                       QStringLiteral("M"),
                       QStringLiteral("이학생"),
                       QStringLiteral("제타고등학교"),
                       QStringLiteral("2-3"),
                       QStringLiteral("제타학원"),
                       kDemoGroup};
    Result<UserRecord> teacherRecord = app.accounts().resetAccount(teacher);
    if (!teacherRecord) {
        return teacherRecord.status();
    }
    if (Result<UserRecord> studentRecord = app.accounts().resetAccount(student); !studentRecord) {
        return studentRecord.status();
    }

    const QTemporaryDir pictureStaging;
    const QTemporaryDir pdfStaging;
    if (!pictureStaging.isValid() || !pdfStaging.isValid()) {
        return Status::failure(QStringLiteral("cannot create a staging folder"));
    }

    PackageDraft picture;
    picture.guid = kPictureExamGuid;
    picture.title = QStringLiteral("데모 영어 듣기 평가");
    picture.subject = QStringLiteral("영어");
    picture.target = QStringLiteral("고2");
    picture.message = QStringLiteral("영어 듣기 평가입니다.\r\n시험을 시작하면 방송이 나옵니다. 잘 듣고 답하세요.");
    picture.pages = {QStringLiteral("page1.png"), QStringLiteral("page2.png")};
    picture.choiceCount = 4;
    picture.testTime = QStringLiteral("20분");
    picture.questions = keyOf({QStringLiteral("S:3"), QStringLiteral("S:1"), QStringLiteral("M:2,4"),
                               QStringLiteral("J:apple"), QStringLiteral("A:1,3")});
    if (!copyResource(QStringLiteral(":/webapp/demo/picture-page1.png"), pictureStaging.filePath(picture.pages[0])) ||
        !copyResource(QStringLiteral(":/webapp/demo/picture-page2.png"), pictureStaging.filePath(picture.pages[1]))) {
        return Status::failure(QStringLiteral("the demo pictures are missing from the program"));
    }
    if (const QString audio = makeListeningAudio(pictureStaging.path(), say); !audio.isEmpty()) {
        picture.audio = audio;
    }
    if (Status listed = publish(app, teacherRecord.value(), picture, pictureStaging.path(), say); !listed) {
        return listed;
    }

    PackageDraft pdf;
    pdf.guid = kPdfExamGuid;
    pdf.title = QStringLiteral("데모 수학 평가");
    pdf.subject = QStringLiteral("수학");
    pdf.target = QStringLiteral("중3");
    pdf.message = QStringLiteral("수학 평가입니다.\r\n주관식은 숫자만 쓰세요.");
    pdf.pages = {QStringLiteral("exam.pdf")};
    pdf.choiceCount = 4;
    pdf.testTime = QStringLiteral("30분");
    pdf.questions = keyOf({QStringLiteral("S:2"), QStringLiteral("S:2"), QStringLiteral("J:6"), QStringLiteral("A:1,3"),
                           QStringLiteral("S:3")});
    if (!copyResource(QStringLiteral(":/webapp/demo/exam.pdf"), pdfStaging.filePath(pdf.pages[0]))) {
        return Status::failure(QStringLiteral("the demo PDF is missing from the program"));
    }
    if (Status listed = publish(app, teacherRecord.value(), pdf, pdfStaging.path(), say); !listed) {
        return listed;
    }
    return {};
}

} // namespace webapp
