#include "main/app_windows.h"

#include <QDialog>

#include "dialogs/optionen.h"
#include "main/hauptformular.h"

namespace {

// Stand-in for a window whose commands are not there yet.
std::unique_ptr<QDialog> PlainWindow(const QString& objectName) {
    auto window = std::make_unique<QDialog>();
    window->setObjectName(objectName);
    return window;
}

}  // namespace

TessarinWindows::TessarinWindows(Platform& platform, const QString& settingsPath, const QStringList& arguments) {
    haupt_ = std::make_unique<TFHaupt>(platform, windows_, settingsPath, arguments);
    windows_.FHaupt = haupt_.get();
    optionen_ = std::make_unique<TFOptionen>(platform, *haupt_);
    windows_.FOptionen = optionen_.get();
    QDialog** targets[] = {&windows_.FFInfo, &windows_.FVersion, &windows_.FUebersicht,
                         &windows_.FSuche, &windows_.FTastaturkuerzel, &windows_.FDetailansicht};
    const char* names[] = {"FFInfo", "FVersion", "FUebersicht", "FSuche", "FTastaturkuerzel", "FDetailansicht"};
    for (int i = 0; i < 6; ++i) {
        others_[i] = PlainWindow(QString::fromLatin1(names[i]));
        *targets[i] = others_[i].get();
    }
}

TessarinWindows::~TessarinWindows() {
    for (auto& w : others_) w.reset();
    optionen_.reset();
    haupt_.reset();
}
