#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "data/settings_file.h"
#include "main/app_windows.h"
#include "main/command_line.h"
#include "main/hauptformular.h"
#include "main/look.h"
#include "platform/qt_platform.h"

int main(int argc, char* argv[]) {
    // Exports, help and version run without a display: no window system is touched.
    // The offscreen platform still gives the PDF its fonts.
    if (IsCommandLineRun(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's notes on the missing desktop session are no concern of an export; the
        // run's own messages go to standard error themselves.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
        });
        const QGuiApplication app(argc, argv);
        return RunCommandLine(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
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
    // The arguments' bytes as they came: a file name need not be valid UTF-8.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
    TessarinWindows windows(platform, settingsPath, arguments);
    platform.setParentForDialogs(&windows.main());
    windows.main().show();
    return QApplication::exec();
}
