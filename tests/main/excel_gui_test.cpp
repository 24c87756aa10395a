#include <QFileInfo>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"
#include "views/uebersicht.h"

namespace {

const QString kTitle = QStringLiteral("als Exceldatei exportieren");

class ExcelExport : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    void expectHint(const char* list) {
        platform.expectMessage(QStringLiteral("Die %1 wird nun in das Excel-Format konvertiert.\rBitte haben Sie einen "
                                              "Augenblick Geduld.").arg(QString::fromLatin1(list)),
                               QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
    }
    void expectDone(const char* list, MsgResult answer) {
        platform.expectMessage(QStringLiteral("Die %1 wurde erfolgreich gespeichert. Sie können den Report mit Excel "
                                              "formatieren und bearbeiten.\rWollen Sie die Datei jetzt mit der "
                                              "Standardanwendung öffnen?").arg(QString::fromLatin1(list)),
                               QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None, answer);
    }
};

TEST_F(ExcelExport, EmptyListsAreRefused) {
    platform.expectMessage(QStringLiteral("Es sind keine Filme eingetragen!"), QStringLiteral("Fehler"), MsgButtons::Ok,
                           MsgIcon::Warning);
    ui->Filmliste1->trigger();
    platform.expectMessage(QStringLiteral("Es sind keine Spiele eingetragen!"), QStringLiteral("Fehler"),
                           MsgButtons::Ok, MsgIcon::Warning);
    ui->Spieleliste1->trigger();
}

TEST_F(ExcelExport, WritesTheWorkbookAndOffersToOpenIt) {
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    platform.expectFileDialog(kTitle, path("filme.xls"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::Yes);
    platform.expectOpenExternally(path("filme.xls"));
    ui->Filmliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("filme.xls")).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

    platform.expectFileDialog(kTitle, path("spiele.xlsx"));
    expectHint("Spieleliste");
    expectDone("Spieleliste", MsgResult::No);
    ui->Spieleliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("spiele.xlsx")).substr(0, 2), "PK");
    EXPECT_FALSE(app->windows().FUebersicht->isVisible());
}

TEST_F(ExcelExport, MoreRowsThanAnXlsSheetHoldsAreRefusedBeforeWriting) {
    TDatBas store;
    for (int i = 0; i < 70000; ++i) store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "", "", ""});
    WriteCollectionFile(dir.file("gross.tsl"), store, CollectionLines());
    start({path("gross.tsl")});
    platform.expectFileDialog(kTitle, path("gross.xls"));
    platform.expectMessage(QStringLiteral("Die Liste hat 70001 Zeilen, eine Excel-Datei (*.xls) fasst aber höchstens "
                                          "65.536 Zeilen.\rBitte wählen Sie das Format Excel-Arbeitsmappe (*.xlsx), es "
                                          "fasst bis zu 1.048.576 Zeilen."),
                           QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
    ui->Filmliste1->trigger();
    EXPECT_FALSE(QFileInfo::exists(path("gross.xls")));
}

TEST_F(ExcelExport, AFailedSaveIsReported) {
    addFilm(QStringLiteral("Alien"));
    const QString target = path("fehlt/filme.xls");
    platform.expectFileDialog(kTitle, target);
    expectHint("Filmliste");
    platform.expectErrorReport(QStringLiteral("Die Datei \"") + target +
                               QStringLiteral("\" kann nicht erstellt werden: Datei oder Ordner nicht gefunden."));
    ui->Filmliste1->trigger();
}

}  // namespace
