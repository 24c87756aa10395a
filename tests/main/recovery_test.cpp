// Recovery of unsaved changes after the program ended without closing, and the earlier
// versions every save keeps, through the window as a person uses it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/backup_store.h"
#include "data/collection_edits.h"
#include "data/collection_file.h"
#include "data/loan_file.h"
#include "data/recovery_journal.h"
#include "dialogs/fruehere_versionen.h"
#include "support/main_window_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const QString kRecoveryCaption = QStringLiteral("Wiederherstellen");
const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");

// Two films, a game and a lending line.
void WriteCollection(const std::string& path, const std::vector<std::string>& films) {
    TDatBas store;
    for (const auto& name : films) store.FilmAdd(TFilm{name, "1", "DVD", "Drama", ""});
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", ""});
    CollectionLines lines;
    lines.verleih = {"Tom - Alien"};
    WriteCollectionFile(path, store, lines);
}

class Recovery : public MainWindowTest {
protected:
    std::string recoveryFolder() const { return state->path() + "/tessarin/recovery"; }

    std::vector<std::string> journals() const {
        std::vector<std::string> names;
        if (!fs::exists(recoveryFolder())) return names;
        for (const auto& entry : fs::directory_iterator(recoveryFolder())) names.push_back(entry.path());
        return names;
    }

    // The question at start-up for the one journal there is.
    QString question(const QString& what) const {
        const auto found = journals();
        EXPECT_EQ(found.size(), 1u);
        struct stat st {};
        ::stat(found.front().c_str(), &st);
        const QString when =
            QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
        return QStringLiteral(
                   "Tessarin wurde nicht ordnungsgemäß beendet. Sollen die nicht gespeicherten Änderungen "
                   "an %1 vom %2 wiederhergestellt werden?")
            .arg(what, when);
    }

    // A film typed into the fields and added with a click, as a person does it.
    void typeFilm(const QString& name) {
        ui->EFFilm->clear();
        QTest::keyClicks(ui->EFFilm, name);
        QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    }

    // Runs the real program in folder with argument, on a fresh state folder; a test
    // input plugin that Qt loads into it types script, and once all of it is done the
    // program is killed (SIGKILL).
    void killAfterTyping(const std::string& folder, const std::string& argument, const std::string& script) {
        TempDir run;
        const std::string done = run.file("done");
        WriteBytes(run.file("script"), script + "done " + done + "\n");
        state = std::make_unique<TempDir>();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_STATE_HOME=") && !entry.starts_with("QT_")) env.push_back(entry);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("XDG_STATE_HOME=" + state->path());
        env.push_back("QT_PLUGIN_PATH=" TESSARIN_TEST_PLUGINS);
        env.push_back("QT_QPA_GENERIC_PLUGINS=tessarintestinput:" + run.file("script"));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = TESSARIN_PROGRAM;
        std::string firstArgument = argument;
        char* argv[] = {program.data(), firstArgument.data(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(done) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(fs::exists(done)) << "the program did not take the typed changes within 20 seconds";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // The program ends without closing its window (killed, power cut); the next start
    // finds the state folder as it was.
    void restartAfterCrash(const QStringList& arguments = {}) {
        reuseState = true;
        start(arguments);
    }
};

// Changes to a file, to a new collection: the next start asks first, even when the
// command line names another collection; "Ja" shows them unsaved under the file's
// name, and Save proposes that file.
TEST_F(Recovery, TheNextStartRestoresTheChanges) {
    struct Case {
        const char* what;
        bool named;
    };
    for (const Case c : {Case{"a file", true}, Case{"a new collection", false}}) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.file("Meine Sammlung.tsl");
        const std::string other = dir.file("andere.tsl");
        WriteCollection(file, {"Alien", "Heat"});
        WriteCollection(other, {"Anders"});
        reuseState = false;
        start(c.named ? QStringList{QString::fromStdString(file)} : QStringList{});
        if (!c.named) typeFilm(QStringLiteral("Erster"));
        typeFilm(QStringLiteral("Neuer Film"));
        ui->LBFilme->setItemIndex(0);
        QTest::mouseClick(ui->SBFilmdel, Qt::LeftButton);
        platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"), QStringLiteral("Anna - Heat"));
        QTest::mouseClick(ui->SBVerleihadd, Qt::LeftButton);
        const std::vector<std::string> expected =
            c.named ? std::vector<std::string>{"Heat", "Neuer Film"} : std::vector<std::string>{"Neuer Film"};
        ASSERT_EQ(filmNames(), expected);
        const QStringList lending = Lines(ui->LBVerleih);

        platform.expectMessage(question(c.named ? QStringLiteral("„Meine Sammlung.tsl“")
                                                : QStringLiteral("einer neuen, noch nicht gespeicherten Sammlung")),
                               kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
        restartAfterCrash({QString::fromStdString(other)});
        EXPECT_EQ(filmNames(), expected);
        EXPECT_EQ(Lines(ui->LBVerleih), lending);
        EXPECT_EQ(ui->LBSpiele->count(), c.named ? 1 : 0);
        EXPECT_TRUE(haupt->DateiGeaendert());
        EXPECT_EQ(shownTitle().contains(QStringLiteral("Meine Sammlung.tsl")), c.named);
        EXPECT_EQ(ui->LSF->text(), c.named ? QStringLiteral("2 (2 CDs)") : QStringLiteral("1 (1 CDs)"));

        // Restored changes are kept again at once: a second crash loses nothing either.
        typeFilm(QStringLiteral("Danach"));
        platform.expectMessage(question(c.named ? QStringLiteral("„Meine Sammlung.tsl“")
                                                : QStringLiteral("einer neuen, noch nicht gespeicherten Sammlung")),
                               kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
        restartAfterCrash();
        auto withDanach = expected;
        withDanach.push_back("Danach");
        EXPECT_EQ(filmNames(), withDanach);

        // Save proposes the collection's file; after it nothing is left to recover.
        const std::string target = c.named ? file : dir.file("neu.tsl");
        platform.expectFileDialog(kSaveTitle, QString::fromStdString(target));
        QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
        if (c.named) {
            EXPECT_EQ(platform.lastProposedFileName(), QString::fromStdString(file));
        }
        EXPECT_FALSE(haupt->DateiGeaendert());
        EXPECT_TRUE(journals().empty());
        restartAfterCrash();  // asks nothing
        EXPECT_TRUE(platform.done());
    }
}

// "Nein" at the question, and "Nein" at the closing question, give the changes up; the
// start-up file is then loaded as always.
TEST_F(Recovery, NeinGivesTheChangesUp) {
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"Alien"});
    start({QString::fromStdString(file)});
    typeFilm(QStringLiteral("Weg damit"));
    platform.expectMessage(question(QStringLiteral("„a.tsl“")), kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning,
                           MsgResult::No);
    restartAfterCrash({QString::fromStdString(file)});
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_TRUE(journals().empty());

    typeFilm(QStringLiteral("Auch weg"));
    EXPECT_EQ(journals().size(), 1u);
    platform.expectMessage(QStringLiteral("Wollen Sie die Änderungen speichern ?"),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    EXPECT_TRUE(haupt->close());
    EXPECT_TRUE(journals().empty());
    restartAfterCrash({QString::fromStdString(file)});
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});

    // Undoing every change leaves nothing to recover either.
    typeFilm(QStringLiteral("Zurueck"));
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_TRUE(journals().empty());
}

// A file changed since, and a journal cut off in its last change: the question says
// so, and every whole change is restored.
TEST_F(Recovery, ChangedFileAndCutJournalAreToldInTheQuestion) {
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"Alien"});
    start({QString::fromStdString(file)});
    typeFilm(QStringLiteral("Eins"));
    typeFilm(QStringLiteral("Zwei"));
    typeFilm(QStringLiteral("Drei"));
    haupt->syncRecovery();
    app.reset();
    const std::string journal = journals().front();
    fs::resize_file(journal, fs::file_size(journal) - 3);
    WriteCollection(file, {"Alien", "Heat"});  // another program wrote the file
    ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
    platform.expectMessage(question(QStringLiteral("„a.tsl“")) +
                               QStringLiteral("\rDie Datei wurde seitdem geändert; die Änderungen werden auf ihren "
                                              "jetzigen Inhalt angewandt, und was nicht mehr dazu passt, geht verloren."
                                              "\rDie Wiederherstellungsdaten brechen mitten in einer Änderung ab; "
                                              "2 vollständige Änderungen lassen sich wiederherstellen."),
                           kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Eins", "Zwei"}));
    EXPECT_TRUE(haupt->DateiGeaendert());
}

// A comment changed in film 3 and one in film 1; meanwhile another program removed
// film 1 from the file. Restoring changes the film that was film 3, doubles and loses
// nothing, leaves out the change of the film that is gone and says so; Save writes
// exactly that.
TEST_F(Recovery, ChangesOnAChangedFileGoWhereTheirFilmsAre) {
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"A", "B", "C", "D"});
    start({QString::fromStdString(file)});
    const auto changeComment = [&](int row, const QString& comment) {
        const QRect rect = ui->LBFilme->visualRect(ui->LBFilme->model()->index(row, 0));
        QTest::mouseClick(ui->LBFilme->viewport(), Qt::LeftButton, {}, rect.center());
        ui->EFKommentar->clear();
        QTest::keyClicks(ui->EFKommentar, comment);
        QTest::mouseClick(ui->SBFilmchange, Qt::LeftButton);
    };
    changeComment(2, QStringLiteral("Neu 3"));
    changeComment(0, QStringLiteral("Neu 1"));
    WriteCollection(file, {"B", "C", "D"});  // another program removed film 1
    ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);

    platform.expectMessage(
        question(QStringLiteral("„a.tsl“")) +
            QStringLiteral("\rDie Datei wurde seitdem geändert; die Änderungen werden auf ihren "
                           "jetzigen Inhalt angewandt, und was nicht mehr dazu passt, geht verloren."),
        kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    platform.expectMessage(QStringLiteral("1 von 2 Änderungen wurden wiederhergestellt; die übrigen passen nicht mehr "
                                          "zum jetzigen Inhalt der Datei."),
                           kRecoveryCaption, MsgButtons::Ok, MsgIcon::Warning);
    restartAfterCrash();
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(file, saved, lines);
    std::vector<std::string> films;
    for (const TFilm& f : saved.films().all()) films.push_back(f.Name.str() + ":" + f.Kommentar.str());
    EXPECT_EQ(films, (std::vector<std::string>{"B:", "C:Neu 3", "D:"}));
}

// A file that is no longer where the journal says is asked for before any change is
// left out for want of it. Without an answer nothing is restored and the journal stays
// whole for the next start; with the file's new place every change goes on it.
TEST_F(Recovery, AMovedFileIsAskedForBeforeAnyChangeIsLeftOut) {
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"Alien", "Heat"});
    start({QString::fromStdString(file)});
    typeFilm(QStringLiteral("Neu"));
    ui->LBFilme->setItemIndex(0);
    QTest::mouseClick(ui->SBFilmdel, Qt::LeftButton);
    haupt->syncRecovery();
    fs::create_directory(dir.file("umgezogen"));
    const std::string moved = dir.file("umgezogen/a.tsl");
    fs::rename(file, moved);
    const std::string journal = journals().front();
    const std::string journalBytes = ReadBytes(journal);
    const QString gone = question(QStringLiteral("„a.tsl“")) +
                         QStringLiteral(
                             "\rDie Datei „%1“ ist dort nicht mehr zu finden; nach „Ja“ können Sie zeigen, "
                             "wo sie jetzt ist.")
                             .arg(QString::fromStdString(file));
    const QString searchTitle = QStringLiteral("Tessarin - Liste „a.tsl“ suchen");

    platform.expectMessage(gone, kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    platform.expectFileDialog(searchTitle, std::nullopt);
    restartAfterCrash();
    EXPECT_EQ(platform.lastProposedFileName(), QString::fromStdString(file));
    EXPECT_TRUE(filmNames().empty());
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(ReadBytes(journal), journalBytes);

    platform.expectMessage(gone, kRecoveryCaption, MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    platform.expectFileDialog(searchTitle, QString::fromStdString(moved));
    restartAfterCrash();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Heat", "Neu"}));
    EXPECT_TRUE(shownTitle().contains(QString::fromStdString(moved)));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(moved));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(platform.lastProposedFileName(), QString::fromStdString(moved));
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(moved, saved, lines);
    EXPECT_EQ(saved.FilmCount(), 2);
    EXPECT_TRUE(journals().empty());
}

// A journal whose first record is damaged says that nothing can be read from it and
// goes only on "Ja"; "Nein", the default, keeps it, and the next start asks again.
TEST_F(Recovery, AnUnreadableJournalIsKeptUntilTheUserDecides) {
    typeFilm(QStringLiteral("Eins"));
    haupt->syncRecovery();
    const std::string journal = journals().front();
    std::string bytes = ReadBytes(journal);
    bytes[20] = static_cast<char>(bytes[20] ^ 0x5A);  // inside the record that names the base
    WriteBytes(journal, bytes);
    struct stat st {};
    ::stat(journal.c_str(), &st);
    const QString unreadable =
        QStringLiteral(
            "Die Wiederherstellungsdaten „%1“ vom %2 sind beschädigt: Es lässt sich nichts aus ihnen lesen, auch "
            "nicht, zu welcher Sammlung sie gehören, und nichts wiederherstellen.\rSollen sie gelöscht werden? Bei "
            "„Nein“ bleibt die Datei, und Tessarin fragt beim nächsten Start wieder.")
            .arg(QString::fromStdString(journal),
                 QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toString(QStringLiteral("dd.MM.yyyy, HH:mm")));

    platform.expectMessage(unreadable, kRecoveryCaption, MsgButtons::YesNoDefaultNo, MsgIcon::Warning, MsgResult::No);
    restartAfterCrash();
    EXPECT_EQ(ReadBytes(journal), bytes);
    platform.expectMessage(unreadable, kRecoveryCaption, MsgButtons::YesNoDefaultNo, MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    EXPECT_TRUE(journals().empty());
    restartAfterCrash();  // asks nothing
}

// A journal larger than the memory the program may use is not read (the kernel would
// kill the program at every start): the start says so, naming the file, which stays
// for a start with more memory.
TEST_F(Recovery, AJournalTooLargeForMemoryIsToldAndKept) {
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"Alien"});
    start({QString::fromStdString(file)});
    typeFilm(QStringLiteral("Eins"));
    haupt->syncRecovery();
    app.reset();
    const std::string journal = journals().front();
    // Far beyond any machine's memory, and sparse: it costs no room on the disk.
    const std::uintmax_t size = std::uintmax_t{1} << 43;
    fs::resize_file(journal, size);
    platform.expectMessage(QStringLiteral("Die Datei \"%1\" ist zu groß für den verfügbaren Arbeitsspeicher.\rDie "
                                          "nicht gespeicherten Änderungen darin lassen sich hier nicht "
                                          "wiederherstellen; die Datei bleibt erhalten.")
                               .arg(QString::fromStdString(journal)),
                           kRecoveryCaption, MsgButtons::Ok, MsgIcon::Warning);
    restartAfterCrash({QString::fromStdString(file)});
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(journals(), std::vector<std::string>{journal});
    EXPECT_EQ(fs::file_size(journal), size);
}

// A state folder that cannot be written: one warning, at the first change; editing and
// saving go on, and the save writes the file.
TEST_F(Recovery, UnwritableStateFolderWarnsOnceAndSavesAnyway) {
    state = std::make_unique<TempDir>();
    WriteBytes(state->file("tessarin"), "a file where the folder should be");
    reuseState = true;
    const std::string file = dir.file("a.tsl");
    WriteCollection(file, {"Alien"});
    start({QString::fromStdString(file)});
    platform.expectMessage(QStringLiteral("Die Datei \"%1/tessarin/recovery\" kann nicht erstellt werden: Ein Teil des "
                                          "Pfades ist kein Ordner.\rNicht gespeicherte Änderungen können nach einem "
                                          "Absturz nicht wiederhergestellt werden, und frühere Versionen werden nicht "
                                          "aufbewahrt. Bearbeiten und Speichern gehen weiter.")
                               .arg(QString::fromStdString(state->path())),
                           kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
    typeFilm(QStringLiteral("Eins"));
    typeFilm(QStringLiteral("Zwei"));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(haupt->DateiGeaendert());
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(file, saved, lines);
    EXPECT_EQ(saved.FilmCount(), 3);
    typeFilm(QStringLiteral("Drei"));  // no second warning
}

class Versions : public Recovery {
protected:
    void save(const std::string& file) {
        platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
        ui->MainSave->trigger();
    }

    // Shows "Frühere Versionen…" and hands the dialog to act; then: what else is expected.
    void showVersions(const std::function<void(TFFruehereVersionen&)>& act, const std::function<void()>& then = {}) {
        platform.expectModal(QStringLiteral("FFruehereVersionen"),
                             [&](QDialog& dialog) { act(static_cast<TFFruehereVersionen&>(dialog)); });
        if (then) then();
        ui->FruehereVersionen->trigger();
    }
};

// Every save keeps the file it replaced; the list shows them newest first with their
// counts, and "Öffnen" shows the chosen one as a new, unsaved collection while the file
// stays as it is.
TEST_F(Versions, SavesAreKeptListedAndOpened) {
    const std::string file = dir.file("a.tsl");
    start();
    showVersions([](TFFruehereVersionen& dialog) {  // a new collection has none
        EXPECT_EQ(dialog.list()->rowCount(), 0);
        EXPECT_FALSE(dialog.openButton()->isEnabled());
        QTest::keyClick(dialog.list(), Qt::Key_Escape);
    });
    typeFilm(QStringLiteral("Eins"));
    save(file);
    typeFilm(QStringLiteral("Zwei"));
    save(file);
    typeFilm(QStringLiteral("Drei"));
    save(file);
    const std::string current = ReadBytes(file);
    showVersions([](TFFruehereVersionen& dialog) {
        ASSERT_EQ(dialog.list()->rowCount(), 2);
        EXPECT_EQ(dialog.list()->item(0, 2)->text(), QStringLiteral("2"));  // films of the newest
        EXPECT_EQ(dialog.list()->item(1, 2)->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog.list()->item(1, 3)->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.list()->item(1, 1)->text(), QStringLiteral("3 KB"));
        // The older one, by keys: down, Enter.
        QTest::keyClick(dialog.list(), Qt::Key_Down);
        QTest::keyClick(dialog.list(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Eins"});
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_FALSE(shownTitle().contains(QStringLiteral("a.tsl")));
    EXPECT_EQ(ReadBytes(file), current);

    // Unsaved from the first moment: a crash now restores the version.
    platform.expectMessage(question(QStringLiteral("einer neuen, noch nicht gespeicherten Sammlung")), kRecoveryCaption,
                           MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Eins"});
}

// A damaged version gives the usual error and leaves the collection as it was; the
// limit of ten versions holds through the window too.
TEST_F(Versions, DamagedVersionLeavesTheCollectionAlone) {
    const std::string file = dir.file("a.tsl");
    start();
    for (int i = 0; i < 12; ++i) {
        typeFilm(QStringLiteral("F%1").arg(i));
        save(file);
    }
    std::string damaged;
    showVersions([&](TFFruehereVersionen& dialog) {
        ASSERT_EQ(dialog.list()->rowCount(), 10);
        EXPECT_EQ(dialog.list()->item(9, 2)->text(), QStringLiteral("2"));  // the oldest two are gone
        QTest::mouseClick(dialog.openButton(), Qt::LeftButton);             // the newest is chosen from the start
    });
    EXPECT_EQ(filmNames().size(), 11u);
    EXPECT_TRUE(haupt->DateiGeaendert());
    // Back to the file, then a torn version.
    platform.expectMessage(kSaveFirstQuestion, QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None,
                           MsgResult::No);
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste öffnen"), QString::fromStdString(file));
    platform.expectMessage(kSaveFirstQuestion, QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None,
                           MsgResult::No);
    ui->MainLoad->trigger();
    const std::string folder = fs::path(BackupStore(state->path() + "/tessarin/versions").folderFor(file)).string();
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder)) kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    fs::resize_file(kept.back(), 2 * kCollectionRowBytes + 10);
    showVersions(
        [](TFFruehereVersionen& dialog) { QTest::mouseClick(dialog.openButton(), Qt::LeftButton); },
        [&] { platform.expectErrorReportContaining(QStringLiteral("die letzte Zeile der Datei ist unvollständig")); });
    EXPECT_EQ(filmNames().size(), 12u);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

// A collection under two names (hard links) on a disk that is full: Ctrl+S cannot
// write it in place, says so, and both names keep the old content; once there is room,
// the next save asks nothing about another program's change.
TEST_F(Versions, AFullDiskLeavesAFileWrittenInPlaceAsItWas) {
    const SmallFileSystem disk(dir.file("klein"), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
    const std::string file = dir.file("klein/s.tsl");
    const std::string secondName = dir.file("klein/zweiter-name.tsl");
    start();
    typeFilm(QStringLiteral("Eins"));
    save(file);
    ASSERT_EQ(::link(file.c_str(), secondName.c_str()), 0);
    const std::string old = ReadBytes(file);
    {
        std::ofstream filler(dir.file("klein/fueller"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    typeFilm(QStringLiteral("Zwei"));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    platform.expectErrorReport(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: Kein Speicherplatz mehr "
                                              "auf dem Datenträger.")
                                   .arg(QString::fromStdString(file)));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(ReadBytes(secondName), old);
    EXPECT_TRUE(haupt->DateiGeaendert());

    fs::remove(dir.file("klein/fueller"));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform.done());
    EXPECT_FALSE(haupt->DateiGeaendert());
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(secondName, saved, lines);
    EXPECT_EQ(saved.FilmCount(), 2);
}

// Saving over a file larger than all versions together may be (2 GB; a sparse file
// here) keeps no version of it, warns once per run, and costs no other version.
TEST_F(Versions, AFileTooLargeToKeepWarnsOnceAndCostsNoOtherVersion) {
    const std::string a = dir.file("a.tsl");
    const std::string b = dir.file("b.tsl");
    const auto plantLargeB = [&] {
        fs::remove(b);
        WriteBytes(b, "");
        fs::resize_file(b, 2200ull << 20);
    };
    start();
    typeFilm(QStringLiteral("Eins"));
    save(a);
    typeFilm(QStringLiteral("Zwei"));
    save(a);
    plantLargeB();
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(b));
    platform.expectMessage(QStringLiteral("Der bisherige Inhalt von „%1“ wird nicht als frühere Version aufbewahrt: Er "
                                          "ist größer als die 2 GB, die für die früheren Versionen aller Sammlungen "
                                          "zusammen bereitstehen. Die Sammlung ist gespeichert, die übrigen früheren "
                                          "Versionen bleiben erhalten.")
                               .arg(QString::fromStdString(b)),
                           kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(fs::file_size(b), 2 * kCollectionRowBytes);

    // Once more, from another program's large file: asked about the change, no second warning.
    plantLargeB();
    typeFilm(QStringLiteral("Drei"));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(b));
    platform.expectMessage(QStringLiteral("Die Datei „%1“ wurde geändert, seit Tessarin sie geöffnet oder gespeichert "
                                          "hat (von einem anderen Fenster oder Programm). Trotzdem überschreiben?")
                               .arg(QString::fromStdString(b)),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNoDefaultNo, MsgIcon::Warning,
                           MsgResult::Yes);
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(fs::file_size(b), 3 * kCollectionRowBytes);

    const BackupStore store(state->path() + "/tessarin/versions");
    EXPECT_EQ(store.list(a).size(), 1u);
    EXPECT_TRUE(store.list(b).empty());
}

// The real program, killed (SIGKILL) after changes a person typed: the next start
// restores them. Qt loads a test input plugin into the program to do the typing.
TEST_F(Recovery, KilledProgramLosesNothing) {
    const std::string file = dir.file("Meine Sammlung.tsl");
    WriteCollection(file, {"Alien"});
    ASSERT_NO_FATAL_FAILURE(killAfterTyping(dir.path(), file,
                                            "type EFFilm Getippt\nclick SBFilmadd\n"
                                            "type EFFilm Noch einer\nclick SBFilmadd\n"));

    platform.expectMessage(question(QStringLiteral("„Meine Sammlung.tsl“")), kRecoveryCaption, MsgButtons::YesNo,
                           MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Getippt", "Noch einer"}));
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_TRUE(shownTitle().contains(QStringLiteral("Meine Sammlung.tsl")));
}

// The real program, killed after a film was lent with its keys: the next start restores
// the lending line with the day it was lent on, and a save writes that day beside the
// collection.
TEST_F(Recovery, KilledProgramKeepsTheDayOfALend) {
    const std::string file = dir.file("Meine Sammlung.tsl");
    WriteCollection(file, {"Alien"});
    ASSERT_NO_FATAL_FAILURE(
        killAfterTyping(dir.path(), file, "click LBFilme\npress Ctrl+L\nkeys Ute\npress Return\n"));
    const LoanDay lentOn = LocalToday();

    platform.expectMessage(question(QStringLiteral("„Meine Sammlung.tsl“")), kRecoveryCaption, MsgButtons::YesNo,
                           MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    ASSERT_EQ(Lines(ui->LBVerleih), (Texts({"Tom - Alien", "Ute - Alien  ( 1 * DVD )"})));
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(file, saved, lines);
    const LoanBook loans = ReadLoanFile(LoanFilePath(file), lines.verleih).loans;
    ASSERT_EQ(loans.current().size(), 2u);
    EXPECT_FALSE(loans.current()[0].lentOn);  // written before days were kept
    EXPECT_EQ(loans.current()[1].lentOn, lentOn);
}

// The changes restored after a killed run stand in the history as the steps they were:
// Ctrl+Z outside the edit fields takes them back one by one, and the collection stays
// unsaved even once all are taken back, since the file never held any of those states.
TEST_F(Recovery, RestoredChangesAreUndoneOneByOne) {
    const std::string file = dir.file("Meine Sammlung.tsl");
    WriteCollection(file, {"Alien", "Heat"});
    ASSERT_NO_FATAL_FAILURE(killAfterTyping(dir.path(), file,
                                            "type EFKommentar Geaendert\nclick SBFilmchange\n"
                                            "type EFFilm Eins\nclick SBFilmadd\ntype EFFilm Zwei\nclick SBFilmadd\n"));
    platform.expectMessage(question(QStringLiteral("„Meine Sammlung.tsl“")), kRecoveryCaption, MsgButtons::YesNo,
                           MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    const auto comment = [&] { return Cp1252ToUtf8(haupt->DatBas().films().all()[0].Kommentar.view()); };
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Eins", "Zwei"}));
    EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig: Film hinzufügen"));
    struct Undone {
        std::vector<std::string> films;
        std::string comment;
        QString nextUndo;  // the undo item's text afterwards
    };
    const Undone steps[] = {
        {{"Alien", "Heat", "Eins"}, "Geaendert", QStringLiteral("&Rückgängig: Film hinzufügen")},
        {{"Alien", "Heat"}, "Geaendert", QStringLiteral("&Rückgängig: Film ändern")},
        {{"Alien", "Heat"}, "", QStringLiteral("&Rückgängig")},
    };
    for (const Undone& step : steps) {
        QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(filmNames(), step.films);
        EXPECT_EQ(comment(), step.comment);
        EXPECT_EQ(ui->Rueckgaengig->text(), step.nextUndo);
        EXPECT_EQ(ui->LBFilme->count(), static_cast<int>(step.films.size()));
        EXPECT_TRUE(haupt->DateiGeaendert());
    }
    EXPECT_FALSE(ui->Rueckgaengig->isEnabled());

    // Done again, the first change is what a save writes.
    QTest::keyClick(ui->LBFilme, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(comment(), "Geaendert");
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(haupt->DateiGeaendert());
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(file, saved, lines);
    ASSERT_EQ(saved.FilmCount(), 2);
    EXPECT_EQ(saved.films().all()[0].Kommentar.view(), "Geaendert");
    EXPECT_EQ(saved.films().all()[1].Name.view(), "Heat");
    EXPECT_TRUE(platform.done());
}

// Started with a file name relative to its folder, six changes, killed; the next start
// comes from another folder that holds a file of the same name. The changes go on the
// file they were made on, all six, and the journal stays whole for a second crash.
TEST_F(Recovery, AStartFromAnotherFolderRestoresOnTheSameFile) {
    WriteCollection(dir.file("klein.tsl"), {"Alien", "Heat"});
    ASSERT_NO_FATAL_FAILURE(killAfterTyping(dir.path(), "klein.tsl",
                                            "type EFKommentar Geaendert\nclick SBFilmchange\n"
                                            "type EFFilm Eins\nclick SBFilmadd\ntype EFFilm Zwei\nclick SBFilmadd\n"
                                            "type EFFilm Drei\nclick SBFilmadd\ntype EFFilm Vier\nclick SBFilmadd\n"
                                            "type EFFilm Fuenf\nclick SBFilmadd\n"));
    ASSERT_EQ(journals().size(), 1u);
    const std::string journal = journals().front();
    const std::string journalBytes = ReadBytes(journal);
    TempDir elsewhere;
    WriteCollection(elsewhere.file("klein.tsl"), {"Falsch"});
    const auto folderBefore = fs::current_path();
    fs::current_path(elsewhere.path());
    platform.expectMessage(question(QStringLiteral("„klein.tsl“")), kRecoveryCaption, MsgButtons::YesNo,
                           MsgIcon::Warning, MsgResult::Yes);
    restartAfterCrash();
    fs::current_path(folderBefore);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Eins", "Zwei", "Drei", "Vier", "Fuenf"}));
    EXPECT_EQ(Cp1252ToUtf8(haupt->DatBas().films().all()[0].Kommentar.view()), "Geaendert");
    EXPECT_TRUE(shownTitle().contains(QString::fromStdString(fs::canonical(dir.path()).string())));
    EXPECT_EQ(ReadBytes(journal), journalBytes);
}

}  // namespace
