#include <QApplication>

#include "main/hauptformular.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarin v1.0"));
    TFHaupt window;
    window.show();
    return QApplication::exec();
}
