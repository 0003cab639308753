#include "app/BrowserEmulation.h"
#include "app/ClientStyle.h"
#include "app/ExamClient.h"
#include "app/ScreenshotMode.h"
#include "app/TfOstrelTestMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The web views share OpenGL contexts with the widgets; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltar-exam"));
    QApplication::setOrganizationName(QStringLiteral("ZELTAR"));
    ApplyClientStyle(app);
    // Before any window exists, as the embedded browser reads it when it starts.
    SetBrowserEmulation(true, 3, QString());

    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QLatin1String("--screenshots")) {
        ExamClient client({arguments.value(0)});
        return SaveScreenshots(client, arguments.value(2, QStringLiteral("."))) ? 0 : 1;
    }

    ExamClient client(arguments);
    QObject::connect(client.mainWindow(), &TfOstrelTestMain::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    client.start();
    return QApplication::exec();
}
