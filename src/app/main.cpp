#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/command_line.h"
#include "data/settings_file.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "platform/qt_platform.h"
#include "widgets/look.h"

int main(int argc, char* argv[]) {
    // Exports, help and version run without a display: no window system is touched.
    if (IsCommandLineRun(argc, argv)) return RunCommandLine(argc, argv);
    // The file to open, as its bytes came: a file name need not be valid UTF-8.
    // Anything after it is not looked at.
    QByteArrayList arguments;
    if (argc > 1) arguments << QByteArray(argv[1]);
    // Qt sees only the program's name, so that nothing after the file (such as
    // "-platform bogus") can change or end the run; its options come from the
    // environment (QT_QPA_PLATFORM and the like).
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);
    QApplication::setApplicationName(QStringLiteral("Tessarin v1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessarin.Tessarin"));

    // The standard dialogs speak German whatever the desktop's language.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtGerman);
    }
    ApplyApplicationLook();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessarin.svg")));

    QtPlatform platform;
    const QString settingsPath = QString::fromStdString(
        SettingsFilePath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()));
    TessarinWindows windows(platform, settingsPath, arguments);
    platform.setParentForDialogs(&windows.main());
    windows.main().show();
    return QApplication::exec();
}
