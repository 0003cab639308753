/*
 * Registers the package extension as a file type so that opening a package starts the program with
 * the file's path. On Windows it writes class keys through QSettings under HKEY_CLASSES_ROOT,
 * falls back to the per-user Classes key, and then tells the shell. Elsewhere it builds a
 * shared-mime-info package and a desktop entry in memory, writes each one only when its bytes
 * differ, and starts the cache tools detached for whichever changed. A process-wide policy, set by
 * SetDesktopCachePolicy, decides whether RegisterFileType runs those tools.
 */
#include "FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>

#include <shlobj.h>
#endif

namespace {

// A function-local static holds the process-wide policy, so the setter and RegisterFileType share
// one value; it starts as RefreshInBackground.
DesktopCaches& desktopCachePolicy()
{
    static DesktopCaches policy = DesktopCaches::RefreshInBackground;
    return policy;
}

QByteArray mimePackageXml(const QString& extension)
{
    // The glob is lower-cased, as PackageMimeType lower-cases the type name, so the two agree:
    // extension "EXM" gives the glob "*.exm".
    const QString pattern = QStringLiteral("*.") + extension.toLower();
    // %1 is the type name and %2 the glob; sub-class-of declares the package a zip archive.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"%1\">\n"
                                       "    <comment>ZELTAR EXAM package</comment>\n"
                                       "    <comment xml:lang=\"ko\">ZELTAR 시험지</comment>\n"
                                       "    <sub-class-of type=\"application/zip\"/>\n"
                                       "    <glob pattern=\"%2\" weight=\"80\"/>\n"
                                       "  </mime-type>\n"
                                       "</mime-info>\n")
                            .arg(PackageMimeType(extension), pattern);
    return xml.toUtf8();
}

QByteArray desktopEntry(const QString& extension, const QString& exePath)
{
    // Exec comes from DesktopExecLine, and the MimeType list ends with ";" as desktop-entry list
    // values do.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=ZELTAR EXAM\n"
                                         "Name[ko]=ZELTAR 시험\n"
                                         "Comment=ZELTAR 시험지 열기\n"
                                         "Icon=zeltar-exam\n"
                                         "Exec=%1\n"
                                         "MimeType=%2;\n"
                                         "Terminal=false\n"
                                         "Categories=Education;\n")
                              .arg(DesktopExecLine(exePath), PackageMimeType(extension));
    return entry.toUtf8();
}

bool hasContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A missing or unreadable file never matches, so it is treated as changed and written.
    return file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

// `changed` is only ever set to true, never reset, so callers start it at false; identical content
// returns success without touching the file, which keeps repeated start-ups from triggering a
// cache refresh.
Status writeIfChanged(const QString& path, const QByteArray& content, bool& changed)
{
    if (hasContent(path, content)) {
        return {};
    }
    // The parent folders (for example mime/packages on a fresh account) may not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return Status::failure(QStringLiteral("cannot create the folder of %1").arg(path));
    }
    // QSaveFile replaces the target only on commit(), so a failed or short write leaves the
    // previous file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    changed = true;
    return {};
}

// The caches are only a convenience for file managers; never wait for them.
void refreshInBackground(const QString& tool, const QString& folder)
{
    // findExecutable searches PATH; when the tool is absent the refresh is silently skipped.
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty()) {
        QProcess::startDetached(program, {folder});
    }
}

#ifdef Q_OS_WIN
// Example for extension "exm": ".exm" defaults to "exmfile", "exmfile\DefaultIcon" is the exe plus
// ",0", and the open command is the quoted exe followed by "%1" in quotes, a literal placeholder
// the shell fills with the opened file since no arg() is applied.
Status writeClassesKeys(const QString& root, const QString& extension, const QString& exePath)
{
    const QString exe = QDir::toNativeSeparators(exePath);
    const QString fileClass = extension + QStringLiteral("file");
    QSettings classes(root, QSettings::NativeFormat);
    // "Default" names a key's default value in QSettings' registry format.
    classes.setValue(QStringLiteral(".") + extension + QStringLiteral("/Default"), fileClass);
    classes.setValue(fileClass + QStringLiteral("/DefaultIcon/Default"), exe + QStringLiteral(",0"));
    // Quoted, so a program under "C:\Program Files" is not mistaken for "C:\Program".
    classes.setValue(fileClass + QStringLiteral("/shell/open/command/Default"),
                     u'"' + exe + QStringLiteral("\" \"%1\""));
    // sync() flushes the writes and sets status(), which is how a refused write under the root is
    // detected.
    classes.sync();
    if (classes.status() != QSettings::NoError) {
        return Status::failure(QStringLiteral("cannot write the file association under %1").arg(root));
    }
    return {};
}
#endif

} // namespace

void SetDesktopCachePolicy(DesktopCaches caches)
{
    desktopCachePolicy() = caches;
}

// Lower-casing makes "EXM" and "exm" name the same type.
QString PackageMimeType(const QString& extension)
{
    return QStringLiteral("application/x-zeltar-") + extension.toLower();
}

// Two escaping layers: the loop backslash-escapes the characters special inside a quoted Exec
// argument, then the replaces apply the value escaping; "/a$b" becomes "/a\$b", then "/a\\$b", and
// is returned as "\"/a\\$b\" %f", while "/50%" ends as "/50%%".
QString DesktopExecLine(const QString& exePath)
{
    QString quoted;
    for (const QChar c : exePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    // Inside a desktop entry the value is itself escaped once more: backslashes double, "%" doubles.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    // "%f" is the field code the launcher replaces with a single file path.
    return u'"' + quoted + QStringLiteral("\" %f");
}

// Both files are attempted even when the first write fails, so one bad file does not block the
// other.
Status RegisterFileTypeXdg(const QString& dataHome, const QString& extension, const QString& exePath, bool* changed,
                           DesktopCaches caches)
{
    bool mimeChanged = false;
    bool entryChanged = false;
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString applications = dataHome + QStringLiteral("/applications");
    const Status mime = writeIfChanged(mimeFolder + QStringLiteral("/packages/zeltar-exam-") + extension.toLower() +
                                           QStringLiteral(".xml"),
                                       mimePackageXml(extension), mimeChanged);
    const Status entry = writeIfChanged(applications + QStringLiteral("/zeltar-exam.desktop"),
                                        desktopEntry(extension, exePath), entryChanged);
    const bool refresh = caches == DesktopCaches::RefreshInBackground;
    // Each tool runs only for its own folder and only when that folder's file was rewritten.
    if (mimeChanged && refresh) {
        refreshInBackground(QStringLiteral("update-mime-database"), mimeFolder);
    }
    if (entryChanged && refresh) {
        refreshInBackground(QStringLiteral("update-desktop-database"), applications);
    }
    if (changed != nullptr) {
        *changed = mimeChanged || entryChanged;
    }
    // The mime failure is reported first; the entry's status is returned only when the mime write
    // succeeded.
    return !mime.ok() ? mime : entry;
}

Status RegisterFileType(const QString& extension, const QString& exePath)
{
#ifdef Q_OS_WIN
    // The machine-wide keys are tried first; when they are refused, the same keys go under the
    // current user's Classes.
    Status status = writeClassesKeys(QStringLiteral("HKEY_CLASSES_ROOT"), extension, exePath);
    if (!status.ok()) {
        status = writeClassesKeys(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"), extension, exePath);
    }
    // The shell is notified after either outcome, even when both writes failed.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return status;
#else
    // GenericDataLocation is the per-user data folder, usually ~/.local/share, and the
    // process-wide cache policy applies here.
    return RegisterFileTypeXdg(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), extension,
                               exePath, nullptr, desktopCachePolicy());
#endif
}
