#pragma once

#include <QByteArrayList>
#include <QString>
#include <memory>

class Platform;
class QDialog;
class TFDetailansicht;
class TFFInfo;
class TFTastaturkuerzel;
class TFVersion;
class TFHaupt;
class TFOptionen;
class TFSuche;
class TFUebersicht;

// The program's eight windows. All are created at start, hidden, in this order, and
// live until the program ends; the auxiliary ones are only shown and hidden.
struct AppWindows {
    TFHaupt* FHaupt = nullptr;
    TFOptionen* FOptionen = nullptr;
    TFFInfo* FFInfo = nullptr;
    TFVersion* FVersion = nullptr;
    TFUebersicht* FUebersicht = nullptr;
    TFSuche* FSuche = nullptr;
    TFTastaturkuerzel* FTastaturkuerzel = nullptr;
    TFDetailansicht* FDetailansicht = nullptr;
};

// Creates and owns the windows.
class TessarinWindows {
public:
    // arguments: the command line after the program name, as bytes.
    TessarinWindows(Platform& platform, const QString& settingsPath, const QByteArrayList& arguments);
    ~TessarinWindows();

    AppWindows& windows() { return windows_; }
    TFHaupt& main() { return *windows_.FHaupt; }

private:
    AppWindows windows_;
    std::unique_ptr<TFHaupt> haupt_;
    std::unique_ptr<TFOptionen> optionen_;
    std::unique_ptr<TFFInfo> info_;
    std::unique_ptr<TFVersion> version_;
    std::unique_ptr<TFUebersicht> uebersicht_;
    std::unique_ptr<TFSuche> suche_;
    std::unique_ptr<TFTastaturkuerzel> tastaturkuerzel_;
    std::unique_ptr<TFDetailansicht> detailansicht_;
};
