/*
 * Exercises the life of a collection file through the main window: saving, opening, start-up,
 * closing, the remembered settings, locks, and clashes with other windows or programs. Tests queue
 * the expected dialogs and answers on the scripted platform, act on the window, and then compare
 * the lists, the title, the changed flag, the settings file and the bytes on disk. Calling start()
 * again gives a fresh window on the same folder and settings, so what one run saved is there for
 * the next. A few tests use the real Qt platform, a second process or limits of the operating
 * system where a script would prove nothing.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <fstream>

#include "data/collection_file.h"
#include "data/collection_lock.h"
#include "data/settings_file.h"
#include "dialogs/optionen.h"
#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

const QString kOpenTitle = QStringLiteral("Tessarin - Liste öffnen");
const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");
const QString kSaveFirst = QStringLiteral("Wollen Sie die Datei vorher speichern ?");
const QString kChanged = QStringLiteral("Datei wurde geändert");
// The title without a file; with one, the tests expect two blanks and the path in brackets after
// it.
const QString kTitle = QStringLiteral(" Tessarin  [ v 1.0 ]");

class Files : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    // Reads the file from disk at each call, so it sees what the program has really written. The
    // default "<fehlt>" tells an absent key from an empty value.
    std::string setting(const char* section, const char* key) const {
        return IniFile(settingsPath()).ReadString(section, key, "<fehlt>");
    }

    // Puts something into all five lists: two films with 2 + 1 CDs, one game, one loan, one film
    // wish and two game wishes. The counts matter to the tests that check the label "2 (3 CDs)" or
    // the file size.
    void fillCollection() {
        addFilm(QStringLiteral("Alien"), QStringLiteral("2"));
        addFilm(QStringLiteral("Brücke"));
        addSpiel(QStringLiteral("Doom"));
        addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom: Alien"));
        addLine(ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Heat"));
        addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("Quake"));
        addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("Myst"));
    }

    // Fits a save that raises no further question; where a warning or the question about a changed
    // file is due, the test queues the steps itself.
    void save(const QString& target) {
        platform.expectFileDialog(kSaveTitle, target);
        ui->MainSave->trigger();
    }

    // The default wording belongs to New and Open; closing the window asks with a different text,
    // which the caller passes in.
    void expectSaveQuestion(MsgResult answer, const QString& question = kSaveFirst) {
        platform.expectMessage(question, kChanged, MsgButtons::YesNo, MsgIcon::None, answer);
    }
};

TEST_F(Files, FirstStartWritesBothSwitchesAsOff) {
    // Compares the whole file, so a first start may write these two switches and nothing else.
    EXPECT_EQ(ReadBytes(settingsPath()), "[Optionen]\nfilepathmerken=0\n\n[Datei]\nletztedateiladen=0\n");
    EXPECT_FALSE(Named<QCheckBox>(*app->windows().FOptionen, "CBmerken")->isChecked());
    EXPECT_FALSE(Named<QCheckBox>(*app->windows().FOptionen, "CBload")->isChecked());
}

TEST_F(Files, SaveAndOpenBringBackAllFiveLists) {
    fillCollection();
    const QString file = path("sammlung.tsl");
    save(file);
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + file + QStringLiteral(" )"));
    // Seven entries fill only two rows of 3072 bytes, because a row holds the nth entry of each of
    // the five lists and the longest lists have two entries.
    EXPECT_EQ(ReadBytes(file.toStdString()).size(), 2u * 3072u);
    EXPECT_EQ(setting("Datei", "letzteDatei"), file.toStdString());
    EXPECT_EQ(setting("Optionen", "savefilepath"), dir.path() + "/");

    // No question is queued: the save has cleared the changed flag, so New may empty the
    // collection at once.
    ui->MainNew->trigger();
    EXPECT_EQ(shownTitle(), kTitle);
    platform.expectFileDialog(kOpenTitle, file);
    ui->MainLoad->trigger();

    EXPECT_EQ(Lines(ui->LBFilme), (Texts({"Alien  ( 2 * DVD )", "Brücke  ( 1 * DVD )"})));
    EXPECT_EQ(Lines(ui->LBSpiele), Texts({"Doom  ( Sport )"}));
    EXPECT_EQ(Lines(ui->LBSpieleW), (Texts({"Quake", "Myst"})));
    // After loading, the first entry of each filled list is selected, and the edit fields and
    // delete buttons follow that selection.
    for (TListBox* list : {ui->LBFilme, ui->LBSpiele, ui->LBVerleih, ui->LBFilmeW, ui->LBSpieleW}) {
        EXPECT_EQ(list->itemIndex(), 0) << list->objectName().toStdString();
    }
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Alien"));
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui->SBFilmdel->isEnabled() && ui->SBSpielVerleih->isEnabled() && ui->SBSpielWdel->isEnabled());
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("2 (3 CDs)"));
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + file + QStringLiteral(" )"));
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(setting("Optionen", "openfilepath"), dir.path() + "/");
}

TEST_F(Files, ALoadedListWithoutLinesKeepsItsDeleteButtonOff) {
    addFilm(QStringLiteral("Nur ein Film"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    save(path("a.tsl"));
    // A fresh window starts with its buttons in their initial state, so what is enabled afterwards
    // comes from loading alone.
    start();
    platform.expectFileDialog(kOpenTitle, path("a.tsl"));
    ui->SBFileLoad->click();
    EXPECT_TRUE(ui->SBVerleihdel->isEnabled());
    // The one row of the file has a film and a loan but empty columns for the wishes and the game.
    // Those must load as no entry at all, not as an entry with empty text, hence no selection (-1)
    // and no delete button.
    EXPECT_FALSE(ui->SBFilmWdel->isEnabled());
    EXPECT_EQ(ui->LBFilmeW->itemIndex(), -1);
    EXPECT_FALSE(ui->SBSpieldel->isEnabled());
}

TEST_F(Files, CancelledDialogsChangeNothing) {
    addFilm(QStringLiteral("Alien"));
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    ui->MainSave->trigger();
    // The cancelled save left the changed flag set, so Open asks first. As its own dialog is
    // cancelled too, the second question, which follows the choice of a file, does not come.
    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, std::nullopt);
    ui->MainLoad->trigger();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(setting("Datei", "letzteDatei"), "<fehlt>");
}

TEST_F(Files, SavingNothingIsRefusedButTheSettingsNameTheFile) {
    const QString file = path("leer.tsl");
    platform.expectFileDialog(kSaveTitle, file);
    platform.expectMessage(QStringLiteral("Speichern ist fehlgeschlagen!\nEs sind keine Daten eingetragen!"),
                           QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
    ui->MainSave->trigger();
    EXPECT_FALSE(QFileInfo::exists(file));
    // The settings take the chosen name even though the save is refused and the file does not
    // exist, while the title does not take it.
    EXPECT_EQ(setting("Datei", "letzteDatei"), file.toStdString());
    EXPECT_EQ(shownTitle(), kTitle);
}

TEST_F(Files, OpenAfterNoAsksTwiceAndDiscardsOnTheSecondNo) {
    addFilm(QStringLiteral("Alt"));
    save(path("b.tsl"));
    addFilm(QStringLiteral("Ungespeichert"));
    // This question comes before the file dialog, and No does not discard anything yet.
    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, path("b.tsl"));
    // Asked again once a file is chosen, as the film is still unsaved; this No is the one that
    // gives it up.
    expectSaveQuestion(MsgResult::No);
    ui->MainLoad->trigger();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alt"});
}

TEST_F(Files, OpenOfAMissingFileLeavesAnEmptyCollection) {
    addFilm(QStringLiteral("Alt"));
    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, path("fehlt.tsl"));
    expectSaveQuestion(MsgResult::No);
    ui->MainLoad->trigger();
    // The old film is gone although nothing could be loaded, and no error is reported. The title
    // stays without a file, yet the settings remember the name.
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    EXPECT_EQ(shownTitle(), kTitle);
    EXPECT_EQ(setting("Datei", "letzteDatei"), path("fehlt.tsl").toStdString());
}

// Answering Yes and then not saving must never throw the collection away.
TEST_F(Files, YesWithoutASaveKeepsTheCollection) {
    addFilm(QStringLiteral("Kostbar"));

    // Yes leads to the save dialog. Cancelling it counts as not saved, so New stops and the flag
    // stays set.
    expectSaveQuestion(MsgResult::Yes);
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    ui->MainNew->trigger();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Kostbar"});
    EXPECT_TRUE(haupt->DateiGeaendert());

    expectSaveQuestion(MsgResult::Yes, QStringLiteral("Wollen Sie die Änderungen speichern ?"));
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    // close() returns false when the window refuses to close.
    EXPECT_FALSE(haupt->close());
    EXPECT_TRUE(haupt->isVisible());

    save(path("anders.tsl"));  // something to open
    addFilm(QStringLiteral("Noch kostbarer"));
    // Open behaves differently from New: an unsaved Yes at the first question still lets the file
    // dialog appear. Only after the second question, again answered Yes without a save, does Open
    // give up and keep both films.
    expectSaveQuestion(MsgResult::Yes);
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    platform.expectFileDialog(kOpenTitle, path("anders.tsl"));
    expectSaveQuestion(MsgResult::Yes);
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    ui->MainLoad->trigger();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Kostbar", "Noch kostbarer"}));

    // A save that fails keeps everything too.
    expectSaveQuestion(MsgResult::Yes);
    // The folder does not exist, so the save is attempted and fails with an error, unlike the
    // cancelled dialogs above.
    platform.expectFileDialog(kSaveTitle, path("kein/ordner/x.tsl"));
    platform.expectErrorReportContaining(QStringLiteral("kann nicht erstellt werden"));
    ui->MainNew->trigger();
    EXPECT_EQ(haupt->DatBas().FilmCount(), 2);

    expectSaveQuestion(MsgResult::Yes, QStringLiteral("Wollen Sie die Änderungen speichern ?"));
    platform.expectFileDialog(kSaveTitle, path("kein/ordner/x.tsl"));
    platform.expectErrorReportContaining(QStringLiteral("kann nicht erstellt werden"));
    EXPECT_FALSE(haupt->close());

    // Only an explicit No lets the window close with unsaved work.
    expectSaveQuestion(MsgResult::No, QStringLiteral("Wollen Sie die Änderungen speichern ?"));
    EXPECT_TRUE(haupt->close());
}

TEST_F(Files, StartupLoadsTheArgumentBeforeTheLastFile) {
    addFilm(QStringLiteral("Argument"));
    save(path("arg.tsl"));
    start();
    addFilm(QStringLiteral("Zuletzt"));
    save(path("last.tsl"));
    IniFile(settingsPath()).WriteBool("Datei", "letztedateiladen", true);

    // Both sources are available here: the argument names one file and the settings, with the
    // switch on, another. The argument wins.
    start({path("arg.tsl")});
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Argument"});
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + path("arg.tsl") + QStringLiteral(" )"));
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("1 (1 CDs)"));

    // An argument that does not exist falls back on the last file without a message. That this is
    // still last.tsl shows that loading arg.tsl as an argument did not overwrite the remembered
    // name.
    start({path("fehlt.tsl")});
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Zuletzt"});
    EXPECT_EQ(setting("Datei", "letzteDatei"), path("last.tsl").toStdString());

    // With the switch off, the remembered name alone loads nothing.
    IniFile(settingsPath()).WriteBool("Datei", "letztedateiladen", false);
    start();
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
}

TEST_F(Files, RememberedFoldersBecomeTheProposals) {
    IniFile ini(settingsPath());
    ini.WriteBool("Optionen", "filepathmerken", true);
    // Only the folder for opening is set. The Open proposal therefore carries it, while the Save
    // proposal stays a bare name.
    ini.WriteString("Optionen", "openfilepath", "/daten/filme/");
    start();
    EXPECT_TRUE(Named<QCheckBox>(*app->windows().FOptionen, "CBmerken")->isChecked());
    platform.expectFileDialog(kOpenTitle, std::nullopt);
    ui->MainLoad->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), QStringLiteral("/daten/filme/Tessarin Liste 1.tsl"));
    platform.expectFileDialog(kSaveTitle, std::nullopt);
    ui->MainSave->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), QStringLiteral("Tessarin Liste"));
}

// The address space of this process is limited, as `ulimit -v` does, to what it uses
// now and extraBytes more, until the object goes.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(long long extraBytes) {
        ::getrlimit(RLIMIT_AS, &before_);
        // The first field of statm is the size of the address space in pages. With 50,000 pages of
        // 4096 bytes and 1,500,000,000 extra bytes the limit is 204,800,000 + 1,500,000,000 =
        // 1,704,800,000 bytes. If the file cannot be read, pages stays 0 and the limit is the
        // extra bytes alone.
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        statm >> pages;
        const auto limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + extraBytes);
        // Only the soft limit is lowered. A process without privileges cannot raise its hard limit
        // again, and the destructor has to restore the old state.
        const rlimit tight{limit, before_.rlim_max};
        // An ASSERT would need a return, which a constructor does not allow, so this reports the
        // failure and goes on.
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &before_); }
    // A copy would restore the limit a second time, at the end of its own life.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    // The limits as they were on construction, put back by the destructor.
    rlimit before_{};
};

// A collection too large for the memory the program may use (a real limit of its
// address space) is refused and leaves nothing of itself behind: no title, no lock, no
// name in the settings, no Save proposal, so that no save can ever write over it. Open
// refuses it before New: the collection open until then stays as it was.
TEST_F(Files, ACollectionTooLargeForTheMemoryLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit of this test allows";
#endif
    const std::string huge = dir.file("riesig.tsl");
    // 10,000,000 entries with empty texts need about 2.4 GB (31 GB of file, sparse).
    constexpr unsigned long long kHugeSize = 10'000'000ULL * 3072;
    // truncate() needs an existing file, so an empty one is written first and then stretched; the
    // bytes added read as zeros and take up no disk space on a file system with sparse files.
    WriteBytes(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kHugeSize)), 0);
    const QString refused =
        QStringLiteral("Die Datei \"%1\" ist zu groß für den verfügbaren Arbeitsspeicher.").arg(path("riesig.tsl"));
    // Checks the places where a refused file could leave a trace. The unchanged size also shows
    // that nothing was written over it.
    const auto nothingOfItIsLeft = [&] {
        EXPECT_FALSE(shownTitle().contains(QStringLiteral("riesig")));
        EXPECT_FALSE(std::filesystem::exists(LockFilePath(huge)));
        EXPECT_EQ(ReadBytes(settingsPath()).find("riesig"), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(huge), kHugeSize);
    };
    // Types with real key and mouse events, so it also shows that the window still takes input
    // after the refusal.
    const auto typeFilm = [&](const QString& name) {
        ui->EFFilm->clear();
        QTest::keyClicks(ui->EFFilm, name);
        QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    };
    // Opens the Save dialog with Ctrl+S and cancels it, so asking for the proposal changes neither
    // the collection nor a file.
    const auto saveProposal = [&] {
        platform.expectFileDialog(kSaveTitle, std::nullopt);
        QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
        return platform.lastProposedFileName();
    };

    platform.expectErrorReport(refused);
    {
        // The limit covers the start alone: the block ends before the checks, which then run with
        // the usual memory.
        const AddressSpaceLimit limit(1'500'000'000);
        start({path("riesig.tsl")});
    }
    nothingOfItIsLeft();
    EXPECT_EQ(shownTitle(), kTitle);
    typeFilm(QStringLiteral("Neu"));
    EXPECT_EQ(saveProposal(), QStringLiteral("Tessarin Liste"));

    platform.expectFileDialog(kSaveTitle, path("a.tsl"));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    typeFilm(QStringLiteral("Ungespeichert"));
    // Just one save question is queued. The refusal comes after the file is chosen but before the
    // second question, so the unsaved film is not given up.
    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, path("riesig.tsl"));
    platform.expectErrorReport(refused);
    {
        const AddressSpaceLimit limit(1'500'000'000);
        QTest::keyClick(ui->LBFilme, Qt::Key_O, Qt::ControlModifier);
    }
    nothingOfItIsLeft();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Neu", "Ungespeichert"}));
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + path("a.tsl") + QStringLiteral(" )"));
    // The collection that was open keeps its lock, its title and its place in the settings, and
    // Save still proposes its file.
    EXPECT_TRUE(std::filesystem::exists(LockFilePath(dir.file("a.tsl"))));
    EXPECT_EQ(setting("Datei", "letzteDatei"), dir.file("a.tsl"));
    EXPECT_EQ(saveProposal(), path("a.tsl"));
}

TEST_F(Files, ATornFileShowsItsWholeRowsThenTheError) {
    TDatBas store;
    store.FilmAdd(TFilm{"Eins", "1", "", "", ""});
    store.FilmAdd(TFilm{"Zwei", "1", "", "", ""});
    const std::string file = dir.file("kaputt.tsl");
    WriteCollectionFile(file, store, CollectionLines());
    // Ten bytes after two whole rows are far less than the 3072 bytes of a row, so the third read
    // meets the end of the file in the middle of a row.
    WriteBytes(file, ReadBytes(file) + std::string(10, 'z'));
    platform.expectErrorReportContaining(QStringLiteral("Dateiende"));
    start({QString::fromStdString(file)});
    // The two whole rows are shown in spite of the error. The blank after the asterisk is the
    // empty CD format they were stored with.
    EXPECT_EQ(Lines(ui->LBFilme), (Texts({"Eins  ( 1 *  )", "Zwei  ( 1 *  )"})));
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("2 (2 CDs)"));
}

// Settings that cannot be written never keep the collection from its file.
TEST_F(Files, ASettingsFileThatCannotBeWrittenCostsOneWarningAndNoWork) {
    const std::string settings = dir.file("einstellungen/setup.ini");
    ASSERT_EQ(::mkdir(dir.file("einstellungen").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(settings.c_str(), 0777), 0);  // a folder where the file should be
    const QString warning = QStringLiteral(
                                "Die Datei \"%1\" kann nicht erstellt werden: Das ist ein Ordner, keine Datei.\r"
                                "Die Einstellungen werden nicht gemerkt; die Sammlung selbst ist davon "
                                "nicht betroffen.")
                                .arg(QString::fromStdString(settings));
    // Does by hand what start() does elsewhere, because the settings path differs. The old windows
    // go first, and haupt, widgets_ and ui are all set anew, since they referred to windows that
    // no longer exist.
    app.reset();
    app = std::make_unique<TessarinWindows>(platform, QString::fromStdString(settings), QByteArrayList());
    haupt = &app->main();
    widgets_ = std::make_unique<MainWindowWidgets>(*haupt);
    ui = widgets_.get();
    platform.expectMessage(warning, kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);  // once, for both switches
    haupt->show();
    QApplication::setActiveWindow(haupt);
    ASSERT_TRUE(platform.done());

    addFilm(QStringLiteral("Alien"));
    platform.expectFileDialog(kSaveTitle, path("x.tsl"));
    // A save stores both the file name and its folder in the settings, yet only one warning is
    // expected.
    platform.expectMessage(warning, kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
    QTest::keyClick(haupt, Qt::Key_S, Qt::ControlModifier);
    // The failed settings do not count against the save: the flag is cleared, the title names the
    // file, and reading it back finds the film.
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + path("x.tsl") + QStringLiteral(" )"));
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(dir.file("x.tsl"), saved, lines);
    EXPECT_EQ(saved.FilmCount(), 1);
    EXPECT_TRUE(haupt->close());  // nothing left to ask about
}

TEST_F(Files, OptionsWindowWritesItsSettingsAtOnce) {
    TFOptionen& options = *app->windows().FOptionen;
    // The callback runs while the options window is open, so the inner file dialogs are queued
    // there, each just before the click that raises it.
    platform.expectModal(QStringLiteral("FOptionen"), [&](QDialog&) {
        // Only the folder of the chosen file goes into the settings; neither the file nor the
        // folder "unter" has to exist.
        platform.expectFileDialog(kOpenTitle, path("unter/liste.tsl"));
        Named<QToolButton>(options, "SpeedButton2")->click();
        // Cancelling must leave the setting absent, which the check for "<fehlt>" below confirms.
        platform.expectFileDialog(kSaveTitle, std::nullopt);
        Named<QToolButton>(options, "SpeedButton3")->click();
        auto* load = Named<QCheckBox>(options, "CBload");
        load->setFocus();
        QTest::keyClick(load, Qt::Key_Space);
        // Read while the window is still open: the switch is written on the key press, not on
        // closing. The second press turns it back to "0".
        EXPECT_EQ(setting("Datei", "letztedateiladen"), "1");
        QTest::keyClick(load, Qt::Key_Space);
        Named<QCheckBox>(options, "CBmerken")->click();
        Named<QToolButton>(options, "SpeedButton4")->click();
    });
    ui->SBOptionen->click();
    EXPECT_EQ(setting("Optionen", "openfilepath"), dir.path() + "/unter/");
    EXPECT_EQ(setting("Optionen", "savefilepath"), "<fehlt>");
    EXPECT_EQ(setting("Datei", "letztedateiladen"), "0");
    EXPECT_EQ(setting("Optionen", "filepathmerken"), "1");
    // The choice also reaches the main window's own Open dialog, without a restart.
    EXPECT_EQ(haupt->OpenDialog().fileName, path("unter/liste.tsl"));
}

TEST_F(Files, StatisticsSummaryForTheClipboard) {
    struct Case {
        std::vector<const char*> counts;
        const char* films;
        const char* cds;
    };
    // The sums show how a count is read: "5" and "abc" give 5, so text that is no number adds 0;
    // "2", "abc" and an empty count give 3, so the empty one adds 1; "-4" and "9" give 5, so the
    // sign is kept. Every film counts as a film, whatever its count says.
    const Case cases[] = {
        {{}, "0", "0"}, {{"2", "abc", ""}, "3", "3"}, {{"5", "abc"}, "2", "5"}, {{"-4", "9"}, "2", "5"}};
    for (const Case& c : cases) {
        start();
        int n = 0;  // titles of their own, or adding asks about the same title
        for (const char* count : c.counts) addFilm(QStringLiteral("F%1").arg(++n), QString::fromUtf8(count));
        // Noted before the click and compared afterwards: the summary must leave the flag alone,
        // both for the empty collection and for those with films just added.
        const bool changed = haupt->DateiGeaendert();
        ui->SpeedButton1->click();
        const QString expected = QStringLiteral(
                                     "Es befinden sich %1 Filme in Ihrer CD-Sammlung.\r\n"
                                     "Das sind insgesamt %2 CDs.\r\n \r\n"
                                     "Es befinden sich 0 Spiele in Ihrer CD-Sammlung.\r\n"
                                     "Das sind insgesamt 0 CDs.\r\n \r\n"
                                     "Es befinden sich 0 Einträge in Ihrer Film-Wunschliste.\r\n \r\n"
                                     "Es befinden sich 0 Einträge in Ihrer Spiele-Wunschliste.\r\n \r\n"
                                     "Es befinden sich 0 Einträge in Ihrer Verleih-Liste.\r\n")
                                     .arg(QString::fromLatin1(c.films), QString::fromLatin1(c.cds));
        EXPECT_EQ(platform.lastClipboardText(), expected);
        EXPECT_EQ(haupt->DateiGeaendert(), changed);
    }
}

TEST(QtPlatformClipboard, PutsPlainTextOnTheSystemClipboard) {
    // Uses the real platform, since the scripted one only records the text. The CR and LF pairs
    // must arrive unchanged.
    QtPlatform platform;
    platform.setClipboardText(QStringLiteral("Es befinden sich 3 Filme\r\n \r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Es befinden sich 3 Filme\r\n \r\n"));
}

}  // namespace

namespace {

TEST_F(Files, TheSampleCollectionOpens) {
    // Opens the sample from the source tree, found by the path compiled in, so the test does not
    // depend on the working directory. The umlauts and the "ß" in the entries show that the texts
    // are decoded properly.
    start({QStringLiteral(TESSARIN_TEST_SOURCE_DIR "/../examples/sammlung.tsl")});
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("4 (6 CDs)"));
    EXPECT_EQ(Lines(ui->LBFilme).at(1), QStringLiteral("Die Brücke  ( 1 * DVD )"));
    EXPECT_EQ(Lines(ui->LBSpiele).at(2), QStringLiteral("Fußball Manager  ( Sport )"));
    EXPECT_EQ(ui->LBVerleih->count() + ui->LBFilmeW->count() + ui->LBSpieleW->count(), 4);
}

}  // namespace

namespace {

// Only an ordinary file counts as there: whatever else the argument or the last file
// names, start-up goes on as for a missing file, silently and without waiting.
TEST_F(Files, AFolderAPipeOrADeviceAtStartUpCountsAsMissing) {
    addFilm(QStringLiteral("Zuletzt"));
    save(path("last.tsl"));
    IniFile(settingsPath()).WriteBool("Datei", "letztedateiladen", true);
    // Opening a named pipe for reading normally blocks until someone writes to it, and this one
    // has no writer: a start that simply opened its argument would hang here. /dev/zero would have
    // no end either.
    ASSERT_EQ(::mkfifo(dir.file("rohr.tsl").c_str(), 0666), 0);
    for (const QString& argument : {QString::fromStdString(dir.path()), path("rohr.tsl"), QStringLiteral("/dev/zero"),
                                    QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(argument.toStdString());
        start({argument});
        EXPECT_EQ(filmNames(), std::vector<std::string>{"Zuletzt"});
        EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + path("last.tsl") + QStringLiteral(" )"));
    }
    // Now the last file itself is the pipe and there is nothing left to fall back on, so the
    // window starts empty.
    IniFile(settingsPath()).WriteString("Datei", "letzteDatei", dir.file("rohr.tsl"));
    start();
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    EXPECT_EQ(shownTitle(), kTitle);
}

TEST_F(Files, APipeChosenInTheOpenDialogIsReportedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(dir.file("rohr.tsl").c_str(), 0666), 0);
    platform.expectFileDialog(kOpenTitle, path("rohr.tsl"));
    // A file picked in the dialog is an explicit wish, so the pipe is reported here, unlike at
    // start-up, where it is passed over in silence.
    platform.expectErrorReport(QStringLiteral("Die Datei \"") + path("rohr.tsl") +
                               QStringLiteral("\" kann nicht geöffnet werden: Das ist keine gewöhnliche Datei."));
    QTest::keyClick(haupt, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    EXPECT_EQ(shownTitle(), kTitle);
}

TEST_F(Files, ALatin1FileNameOnTheCommandLineOpensAndReadsWellInTheTitle) {
    addFilm(QStringLiteral("Alien"));
    save(path("neu.tsl"));
    // In Latin-1 the byte E9 is "é", but followed by a full stop it is no valid UTF-8. The escape
    // ends at the full stop, as that is no hexadecimal digit.
    const std::string latin1 = dir.path() + "/Caf\xe9.tsl";  // not UTF-8
    ASSERT_EQ(::rename(dir.file("neu.tsl").c_str(), latin1.c_str()), 0);
    // The raw bytes are handed over as they are, because a detour through QString could lose the
    // byte that names the file.
    startWithBytes({QByteArray::fromStdString(latin1)});
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_EQ(shownTitle(), kTitle + QStringLiteral("  ( ") + path("Café.tsl") + QStringLiteral(" )"));
}

TEST_F(Files, SavingThroughALinkWritesItsTargetAndKeepsItPrivate) {
    fillCollection();
    ASSERT_EQ(::mkdir(dir.file("daten").c_str(), 0777), 0);
    WriteBytes(dir.file("daten/sammlung.tsl"), "alt");
    // The target is readable by its owner alone; a save that creates a new file and swaps it in
    // must carry these rights over.
    ASSERT_EQ(::chmod(dir.file("daten/sammlung.tsl").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("daten/sammlung.tsl", dir.file("link.tsl").c_str()), 0);

    platform.expectFileDialog(kSaveTitle, path("link.tsl"));
    QTest::mouseClick(ui->SBFileSave, Qt::LeftButton);

    struct stat st {};
    // lstat() looks at the link itself, whereas stat() below follows it to the target; the test
    // needs both views.
    ASSERT_EQ(::lstat(dir.file("link.tsl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(::stat(dir.file("daten/sammlung.tsl").c_str(), &st), 0);
    // The mask removes the file type from the mode and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.listing(), "daten\nlink.tsl\nsetup.ini\n");
    EXPECT_FALSE(haupt->DateiGeaendert());

    start({path("daten/sammlung.tsl")});
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Brücke"}));
    EXPECT_EQ(Lines(ui->LBSpieleW), (Texts({"Quake", "Myst"})));
}

TEST_F(Files, AFileNameWithALineBreakIsSavedButNotRemembered) {
    fillCollection();
    save(path("sammlung.tsl"));
    // The settings as the ordinary save left them, to compare byte for byte afterwards.
    const std::string settings = ReadBytes(settingsPath());
    const QString broken = path("zwei\nZeilen.tsl");
    platform.expectFileDialog(kSaveTitle, broken);
    QTest::keyClick(haupt, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(broken.toStdString()), ReadBytes(dir.file("sammlung.tsl")));
    // An entry of the settings file takes one line, so a name with a line break would split into
    // two. The whole file stays as it was, and the last file is still the earlier one.
    EXPECT_EQ(ReadBytes(settingsPath()), settings);
    EXPECT_EQ(setting("Datei", "letzteDatei"), dir.file("sammlung.tsl"));
}

TEST_F(Files, SaveProposesTheFileTheCollectionWasLastReadFromOrWrittenTo) {
    addFilm(QStringLiteral("Alien"));
    save(path("a.tsl"));
    save(path("b.tsl"));
    // Cancels the dialog it opens, so the proposal can be asked for repeatedly without saving
    // anything.
    const auto proposal = [this] {
        platform.expectFileDialog(kSaveTitle, std::nullopt);
        ui->MainSave->trigger();
        return platform.lastProposedFileName();
    };
    EXPECT_EQ(proposal(), path("b.tsl")) << "after Save";

    platform.expectFileDialog(kOpenTitle, path("a.tsl"));
    ui->MainLoad->trigger();
    EXPECT_EQ(proposal(), path("a.tsl")) << "after Open";

    start({path("b.tsl")});
    EXPECT_EQ(proposal(), path("b.tsl")) << "after the start-up argument";

    // The relative argument is resolved against the working directory. That directory belongs to
    // the whole process, so it is set back below and does not reach into other tests.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    start({QStringLiteral("a.tsl")});
    EXPECT_EQ(proposal(), path("a.tsl")) << "a relative argument is proposed with its folder";
    ASSERT_EQ(::chdir("/"), 0);

    IniFile(settingsPath()).WriteBool("Datei", "letztedateiladen", true);
    start();
    // The start with b.tsl as its argument did not change the last file; a.tsl is still the one
    // chosen in the Open dialog.
    EXPECT_EQ(proposal(), path("a.tsl")) << "after the last file, which Open named";

    ui->MainNew->trigger();
    EXPECT_EQ(proposal(), QStringLiteral("Tessarin Liste")) << "a new collection keeps the dialog's own proposal";
}

// What a new user did: open one collection, add a film, Ctrl+S, Enter, "Ja". The
// film lands in that collection, and the other one in the remembered folder stays.
TEST_F(Files, SavingAnOpenedCollectionGoesBackToItsOwnFile) {
    addFilm(QStringLiteral("Andere"));
    // This name is the one the Open dialog proposes by default. Together with the remembered
    // folder below it makes the neighbour that a wrong proposal would overwrite.
    save(path("Tessarin Liste 1.tsl"));
    start();
    addFilm(QStringLiteral("Meine"));
    save(path("Meine Sammlung.tsl"));
    const std::string other = ReadBytes(dir.file("Tessarin Liste 1.tsl"));
    IniFile ini(settingsPath());
    ini.WriteBool("Optionen", "filepathmerken", true);
    ini.WriteString("Optionen", "savefilepath", dir.path() + "/");

    // A real file dialog is needed here, because the test is about what the user sees in it before
    // pressing Enter.
    QtPlatform qt;
    start({path("Meine Sammlung.tsl")}, &qt);
    qt.setParentForDialogs(haupt);
    addFilm(QStringLiteral("Neu"));
    QString proposedName;
    QString proposedFolder;
    // Registered before Ctrl+S, since the modal dialog holds up the keyClick below until it
    // closes; the callback has to read and confirm it in the meantime.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        // "fileNameEdit" is the object name Qt gives the name field of its own, non-native file
        // dialog.
        proposedName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        proposedFolder = dialog.directory().absolutePath();
        // Pressing Return on an existing file brings up the question whether to replace it, so its
        // answer has to be arranged before the key is sent.
        WhenShown<QMessageBox>(
            [](QMessageBox& replace) { QTest::mouseClick(replace.button(QMessageBox::Yes), Qt::LeftButton); });
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Return);
    });
    QTest::keyClick(haupt, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(proposedName, QStringLiteral("Meine Sammlung.tsl"));
    EXPECT_EQ(proposedFolder, QString::fromStdString(dir.path()));
    EXPECT_EQ(ReadBytes(dir.file("Tessarin Liste 1.tsl")), other);
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(dir.file("Meine Sammlung.tsl"), saved, lines);
    // The film stored before and the new one; together with the untouched neighbour this shows
    // where the save went.
    EXPECT_EQ(saved.FilmCount(), 2);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

// No export, by any name, lands on the open collection.
TEST_F(Files, ExportsRefuseTheOpenCollectionByEveryName) {
    fillCollection();
    save(path("s.tsl"));
    const std::string collection = ReadBytes(dir.file("s.tsl"));
    // A hard link has a path of its own but is the same file, so comparing names or resolving
    // links would not recognise it. The symbolic link and the relative name cover the other ways
    // to reach the collection.
    ASSERT_EQ(::link(dir.file("s.tsl").c_str(), dir.file("hart.tsl").c_str()), 0);
    ASSERT_EQ(::symlink("s.tsl", dir.file("weich.tsl").c_str()), 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    struct Case {
        std::function<void()> command;
        QString dialogTitle;
        QString typed;
    };
    // Both helpers return a closure that runs later in the loop; key and action are captured by
    // value, as the parameters are gone by then.
    const auto keys = [this](Qt::Key key) { return [this, key] { QTest::keyClick(haupt, key, Qt::ControlModifier); }; };
    const auto menu = [](QAction* action) { return [action] { action->trigger(); }; };
    const Case cases[] = {
        {keys(Qt::Key_T), QStringLiteral("als Textdatei exportieren"), path("s.tsl")},
        {menu(ui->HTMLDateihtmhtml1), QStringLiteral("als HTML-Datei exportieren"), path("hart.tsl")},
        {menu(ui->ExportDifFilm), QStringLiteral("als Exceldatei exportieren"), path("weich.tsl")},
        {menu(ui->ExportCsvSpiel), QStringLiteral("als CSV-Datei exportieren"), QStringLiteral("s.tsl")},
        {menu(ui->PdfExport), QStringLiteral("als PDF exportieren"), path("hart.tsl")},
        {menu(ui->Filmliste1), QStringLiteral("als Exceldatei exportieren"), path("weich.tsl")},
    };
    for (const Case& c : cases) {
        platform.expectFileDialog(c.dialogTitle, c.typed);
        // The message repeats the name as it was typed, not the collection's own path. No closing
        // question is queued, as the export ends here.
        platform.expectErrorReportContaining(
            QStringLiteral("\"%1\" kann nicht geschrieben werden: Das ist die Sammlung "
                           "selbst")
                .arg(c.typed));
        c.command();
        // Checked inside the loop, so an expectation left over is reported with the export it
        // belongs to.
        EXPECT_TRUE(platform.done()) << c.dialogTitle.toStdString();
        EXPECT_EQ(ReadBytes(dir.file("s.tsl")), collection) << c.dialogTitle.toStdString();
    }
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_TRUE(haupt->close());
}

const QString kChangedSinceQuestion = QStringLiteral(
    "Die Datei „%1“ wurde geändert, seit Tessarin sie geöffnet oder gespeichert hat (von einem anderen Fenster "
    "oder Programm). Trotzdem überschreiben?");

// Two windows on one file: the later save no longer wipes out the other's work unasked.
TEST_F(Files, SavingOverAFileChangedSinceAsksAndNeinKeepsIt) {
    addFilm(QStringLiteral("A-Film"));
    save(path("s.tsl"));
    // The second window has its own settings file but runs in the same process and opens the same
    // file; no question about a lock is queued for that.
    TessarinWindows second(platform, QString::fromStdString(dir.file("zweites.ini")),
                           QByteArrayList{QFile::encodeName(path("s.tsl"))});
    second.main().show();
    Named<QLineEdit>(second.main(), "EFFilm")->setText(QStringLiteral("B-Film"));
    Named<QToolButton>(second.main(), "SBFilmadd")->click();
    // This save asks nothing, because the file is still as the second window read it. From here on
    // the first window's knowledge of the file is out of date.
    platform.expectFileDialog(kSaveTitle, path("s.tsl"));
    Named<QAction>(second.main(), "MainSave")->trigger();
    const std::string withB = ReadBytes(dir.file("s.tsl"));

    addFilm(QStringLiteral("C-Film"));
    const QString question = kChangedSinceQuestion.arg(path("s.tsl"));
    platform.expectFileDialog(kSaveTitle, path("s.tsl"));
    // The question follows the choice of the file, and its default button is No, so a hasty Enter
    // does not overwrite the other's work.
    platform.expectMessage(question, kChanged, MsgButtons::YesNoDefaultNo, MsgIcon::Warning, MsgResult::No);
    QTest::keyClick(haupt, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(dir.file("s.tsl")), withB);
    EXPECT_TRUE(haupt->DateiGeaendert());

    // Closing offers the save again; Nein there keeps the window open with the work.
    expectSaveQuestion(MsgResult::Yes, QStringLiteral("Wollen Sie die Änderungen speichern ?"));
    // The save offered on closing runs through the same check. Its No counts as not saved, and
    // therefore the window stays open.
    platform.expectFileDialog(kSaveTitle, path("s.tsl"));
    platform.expectMessage(question, kChanged, MsgButtons::YesNoDefaultNo, MsgIcon::Warning, MsgResult::No);
    EXPECT_FALSE(haupt->close());
    EXPECT_EQ(ReadBytes(dir.file("s.tsl")), withB);

    // Another program writes the file: asked again; Ja replaces it, and the next save asks nothing.
    WriteBytes(dir.file("s.tsl"), withB);
    platform.expectFileDialog(kSaveTitle, path("s.tsl"));
    platform.expectMessage(question, kChanged, MsgButtons::YesNoDefaultNo, MsgIcon::Warning, MsgResult::Yes);
    ui->MainSave->trigger();
    EXPECT_FALSE(haupt->DateiGeaendert());
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(dir.file("s.tsl"), saved, lines);
    // The file now holds A-Film and C-Film; the B-Film of the other window was replaced, as the
    // Yes allowed.
    EXPECT_EQ(saved.FilmCount(), 2);
    // Asks nothing more: the confirmed save has made the file's present state the known one.
    save(path("s.tsl"));
}

// Another running Tessarin holds the file: told who and since when; Ja opens anyway.
// Once that program is killed its lock is stale and taken over without a word.
TEST_F(Files, AnotherProgramsLockIsToldAndAStaleOneTakenOver) {
    addFilm(QStringLiteral("A-Film"));
    save(path("s.tsl"));
    // The fresh window opens nothing and so gives up the lock on s.tsl, which leaves it free for
    // the other program.
    start();
    const std::string lockFile = LockFilePath(dir.file("s.tsl"));

    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The other program runs without a display and keeps its settings in the test's folder, away
    // from those of the user.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.path()));
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(TESSARIN_PROGRAM), {path("s.tsl")});
    ASSERT_TRUE(other.waitForStarted(10000));
    // A started process has not yet opened its file. The loop therefore polls for the lock every
    // 20 ms, for at most 20 seconds.
    QDeadlineTimer deadline(20000);
    while (!OtherLockOwner(dir.file("s.tsl")) && !deadline.hasExpired()) QThread::msleep(20);
    const auto owner = OtherLockOwner(dir.file("s.tsl"));
    ASSERT_TRUE(owner) << "the other program never locked the file";
    EXPECT_EQ(owner->pid, other.processId());

    const QString question =
        QStringLiteral(
            "Die Datei „%1“ ist seit %2 in einem anderen Tessarin-Fenster geöffnet (Benutzer %3 auf %4, "
            "Prozess %5).\rÄnderungen dort und hier können sich gegenseitig überschreiben. Trotzdem öffnen?")
            .arg(path("s.tsl"),
                 QDateTime::fromSecsSinceEpoch(owner->since).toString(QStringLiteral("dd.MM.yyyy, HH:mm")),
                 QString::fromStdString(owner->user), QString::fromStdString(owner->host))
            .arg(owner->pid);
    const QString caption = QStringLiteral("Datei ist schon geöffnet");
    addFilm(QStringLiteral("Ungespeichert"));
    // The order is save question, file dialog, lock question. A No at the last ends Open before
    // the second save question, so the unsaved film survives.
    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, path("s.tsl"));
    platform.expectMessage(question, caption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::No);
    ui->MainLoad->trigger();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Ungespeichert"}) << "Nein opens nothing and keeps the work";

    expectSaveQuestion(MsgResult::No);
    platform.expectFileDialog(kOpenTitle, path("s.tsl"));
    platform.expectMessage(question, caption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    // Only after the lock question is answered Yes does the second save question come, and its No
    // finally discards the unsaved film.
    expectSaveQuestion(MsgResult::No);
    ui->MainLoad->trigger();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"A-Film"});

    // A killed program cannot tidy up, so its lock file stays behind; with its process gone,
    // OtherLockOwner must no longer report an owner.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_FALSE(OtherLockOwner(dir.file("s.tsl")));
    start({path("s.tsl")});  // no question: the lock was stale
    EXPECT_EQ(filmNames(), std::vector<std::string>{"A-Film"});
    // The stale lock was replaced: the file now names the process of this test.
    EXPECT_NE(ReadBytes(lockFile).find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos);
    ui->MainNew->trigger();
    // access() returns -1 when the file does not exist; New closes the collection and has to
    // remove the lock with it.
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), -1) << "a closed collection leaves no lock";
}

// Saving and opening report their progress in windows without "Abbrechen": neither
// may stop half-way.
TEST_F(Files, SavingAndOpeningShowProgressThatCannotBeCancelled) {
    fillCollection();
    const QString file = path("sammlung.tsl");
    save(file);
    ui->MainNew->trigger();
    platform.expectFileDialog(kOpenTitle, file);
    ui->MainLoad->trigger();
    // The windows appear in the order of the work. The platform records a cancellable one with "
    // [Abbrechen]" after its title, so the bare titles show that there was no such button.
    EXPECT_EQ(platform.progressWindows(),
              (QStringList{QStringLiteral("Sammlung wird gespeichert …"), QStringLiteral("Sammlung wird geöffnet …")}));
    EXPECT_GE(platform.progressSteps(), 2);
    EXPECT_EQ(Lines(ui->LBSpiele), Texts({"Doom  ( Sport )"}));
}

}  // namespace
