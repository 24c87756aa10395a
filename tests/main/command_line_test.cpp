// The program run from a shell or a script: exports without a window and without a
// display, the help and the version. Every run here has no DISPLAY, no
// WAYLAND_DISPLAY and no QT_QPA_PLATFORM.
#include <sys/wait.h>

#include <cstdlib>

#include "data/collection_file.h"
#include "export/csv.h"
#include "export/exports.h"
#include "export/sheet_table.h"
#include "support/main_window_fixture.h"
#include "support/pdf_text.h"

namespace {

// What one run left behind. exitCode stays -1 unless the shell reported a normal exit, so a killed
// run cannot pass for code 0, 1 or 2.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program in folder with the arguments (shell words).
ProgramRun RunTessarin(const std::string& folder, const std::string& arguments, const char* environment = "") {
    // The captured output lives in a folder of its own, so the tests that compare dir.listing()
    // don't find "out" and "err" among the collection files. It must outlive the two ReadBytes
    // calls in the return statement.
    const TempDir logs;
    // The cd comes first so that the tests can use bare file names, which also appear in the
    // expected messages. The environment text follows the -u options: it can set a variable again
    // that they removed, and its last words may be a command that wraps the program. The arguments
    // stay unquoted for the shell to split; the paths are in single quotes and must not contain
    // one.
    const std::string command = "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                environment + " '" TESSARIN_PROGRAM "' " + arguments + " > '" + logs.file("out") +
                                "' 2> '" + logs.file("err") + "'";
    // std::system returns a wait status, not the exit code itself; WEXITSTATUS means something
    // only after WIFEXITED has said yes.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(logs.file("out")), ReadBytes(logs.file("err"))};
}

// A collection file with films, a game, a lending line and a wish of each kind.
TDatBas WriteSample(const std::string& path) {
    // The two films differ on purpose: the first is plain apart from its apostrophe, the second
    // carries a semicolon, double quotes and bytes above 0x7F, which a format has to quote or
    // convert.
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "DVD", "Horror", "Director's Cut"});
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // the c of "cke" is one. In Windows-1252 the bytes 0xFC and 0x80 are ü and €; FilmSheet spells
    // the same row in UTF-8.
    store.FilmAdd(TFilm{"Die Br\xFC" "cke; \"1959\"", "1", "VCD", "Drama", "5 \x80"});
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", ""});
    CollectionLines lines;
    // These lines go only into the file. The returned store holds the films and the game, so a
    // caller that needs the lines has to read them back.
    lines.verleih = {"Tom - Alien"};
    lines.filmWunsch = {"Heat"};
    lines.spielWunsch = {"Doom"};
    WriteCollectionFile(path, store, lines);
    return store;
}

// The film list of WriteSample as a workbook should show it, written out by hand instead of taken
// from the store. The running number is a numeric cell, while the CD count stays text. The game is
// absent because xls without an option means the films.
SheetTable FilmSheet() {
    return {"My Sheet Name",
            {{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"},
             {1.0, "Alien", "2", "DVD", "Horror", "Director's Cut"},
             {2.0, "Die Brücke; \"1959\"", "1", "VCD", "Drama", "5 €"}}};
}

// The expected bytes come from calling the export functions in this process, so the test ties the
// program's wiring to them and leaves the formats themselves unchecked, except for the xls table,
// which is spelled out.
TEST(CommandLine, EachFormatWritesWhatItsExportFunctionWrites) {
    TempDir dir;
    const TDatBas store = WriteSample(dir.file("sammlung.tsl"));
    CollectionLines lines;
    TDatBas read;
    // Needed for the lending line and the wishes, which the txt and html exports print; the films
    // and the game are taken from the store that WriteSample returned.
    ReadCollectionFile(dir.file("sammlung.tsl"), read, lines);
    // dif and xls without an option stand for the films, and the upper-case DIF must be understood
    // like dif. Both dif cases and both csv cases share a target, so the second run of each pair
    // also has to replace a file that is already there.
    const std::pair<const char*, std::string> cases[] = {
        {"--export txt sammlung.tsl ziel.txt", std::string(TextReportLines(store, lines).text())},
        {"--export html sammlung.tsl ziel.html", std::string(HtmlPageLines(store, lines).text())},
        {"--export dif sammlung.tsl ziel.dif", std::string(DifLines(store, true).text())},
        {"--export DIF --spiele sammlung.tsl ziel.dif", std::string(DifLines(store, false).text())},
        {"--export csv --filme sammlung.tsl ziel.csv", std::string(CsvLines(store, true).text())},
        {"--export csv --spiele sammlung.tsl ziel.csv", std::string(CsvLines(store, false).text())},
        {"--export xls sammlung.tsl ziel.xls", XlsWorkbookBytes(FilmSheet())},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = RunTessarin(dir.path(), arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // The target is the word after the last blank: "--export txt sammlung.tsl ziel.txt" gives
        // "ziel.txt". A new case must therefore name its target last and without blanks.
        const std::string target = std::string(arguments).substr(std::string(arguments).rfind(' ') + 1);
        EXPECT_EQ(ReadBytes(dir.file(target)), expected);
    }
}

// A PDF carries the moment it was made, so its text is compared, not its bytes.
TEST(CommandLine, ThePdfHoldsTheCatalogue) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    const ProgramRun run = RunTessarin(dir.path(), "--export pdf sammlung.tsl katalog.pdf");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const auto text = PdfToText(QString::fromStdString(dir.file("katalog.pdf")));
    // The skip comes after the checks on exit code and error output, so these count even where the
    // text can't be read back.
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF was written but not read back";
    // At least one entry from each part of the sample: films, game, lending line and both wishes.
    // The page line also requires that the sample fits on a single page.
    for (const char* expected : {"sammlung.tsl", "Alien", "Die Brücke; \"1959\"", "€", "Myst", "Tom - Alien", "Heat",
                                 "Doom", "Seite 1 von 1"}) {
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected;
    }
}

TEST(CommandLine, HelpAndVersionAreGerman) {
    TempDir dir;
    const ProgramRun help = RunTessarin(dir.path(), "--help");
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the help may change freely.
    EXPECT_EQ(help.out.rfind("Aufruf: tessarin [SAMMLUNG.tsl]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("FORMAT ist eines von: txt, html, dif, xls, xlsx, csv, pdf"), std::string::npos) << help.out;
    const ProgramRun version = RunTessarin(dir.path(), "--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Tessarin v1.0\n");
}

// Code 2 stands for a wrong command line, as opposed to code 1 for trouble with files. The message
// goes to the error output, followed by the short usage text.
TEST(CommandLine, WrongUsageEndsWithCodeTwoAndWritesNothing) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    // The target is mostly a bare "ziel", which csv and txt accept but xls and xlsx refuse for its
    // ending. The last case spells the collection's own name differently, so comparing the two
    // arguments as text would not catch it.
    const std::pair<const char*, const char*> cases[] = {
        {"--export", "tessarin: Nach --export fehlt das FORMAT."},
        {"--export odt sammlung.tsl ziel", "tessarin: Unbekanntes Format „odt“; möglich sind: txt, html, dif, xls, xlsx, csv, pdf."},
        {"--export csv --filme --spiele sammlung.tsl ziel", "tessarin: Bitte nur --filme oder --spiele angeben."},
        {"--export txt --spiele sammlung.tsl ziel",
         "tessarin: --filme und --spiele gelten nur für die Formate dif, xls, xlsx, csv."},
        {"--export csv sammlung.tsl", "tessarin: Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."},
        {"--export csv sammlung.tsl ziel noch-eins", "tessarin: Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."},
        {"--export xls sammlung.tsl ziel.xlsx", "tessarin: Beim Format xls muss ZIEL auf .xls enden."},
        {"--export xlsx sammlung.tsl ziel", "tessarin: Beim Format xlsx muss ZIEL auf .xlsx enden."},
        {"--spiele sammlung.tsl ziel", "tessarin: --filme und --spiele gelten nur zusammen mit --export."},
        {"--export csv --leise sammlung.tsl ziel", "tessarin: Unbekannte Option „--leise“."},
        {"--export txt sammlung.tsl ./sammlung.tsl", "tessarin: ZIEL ist die Sammlung selbst; sie würde überschrieben."},
    };
    const std::string collection = ReadBytes(dir.file("sammlung.tsl"));
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = RunTessarin(dir.path(), arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string(message) +
                               "\nAufruf: tessarin --export FORMAT [--filme|--spiele] SAMMLUNG.tsl ZIEL\n"
                               "Mehr mit: tessarin --help\n");
        // An exact listing also catches an empty target that was created before the usage was
        // found to be wrong.
        EXPECT_EQ(dir.listing(), "sammlung.tsl\n");
    }
    // The listing can't show a collection that was overwritten in place, which is the danger in
    // the last case, so its bytes are compared too.
    EXPECT_EQ(ReadBytes(dir.file("sammlung.tsl")), collection);
}

TEST(CommandLine, FileErrorsEndWithCodeOneAndLeaveTheTargetAlone) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    WriteCollectionFile(dir.file("leer.tsl"), TDatBas(), CollectionLines{});
    WriteBytes(dir.file("kaputt.tsl"), std::string(3072 + 100, 'x'));
    // A target with old content shows whether a failing export opens and truncates it before the
    // collection has been read and checked.
    WriteBytes(dir.file("ziel.txt"), "alt");
    // An empty message marks the case whose wording belongs to the reader; there only the file
    // name is looked for. The empty collection gets a different answer for html, which takes in
    // everything, than for xls --spiele, which needs games.
    const std::pair<const char*, std::string> cases[] = {
        {"--export txt fehlt.tsl ziel.txt",
         "tessarin: Die Datei \"fehlt.tsl\" kann nicht geöffnet werden: Datei oder Ordner nicht gefunden.\n"},
        {"--export txt . ziel.txt",
         "tessarin: Die Datei \".\" kann nicht geöffnet werden: Das ist keine gewöhnliche Datei.\n"},
        {"--export csv kaputt.tsl ziel.txt", ""},  // a torn last row: named by the reader
        {"--export html leer.tsl ziel.txt", "tessarin: Keine Daten vorhanden: Die Sammlung \"leer.tsl\" ist leer.\n"},
        {"--export xls --spiele leer.tsl ziel.xls", "tessarin: Die Sammlung \"leer.tsl\" enthält keine Spiele.\n"},
        {"--export csv sammlung.tsl fehlt/ziel.csv",
         "tessarin: Datei fehlt/ziel.csv kann nicht erstellt werden.\nDatei oder Ordner nicht gefunden.\n"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = RunTessarin(dir.path(), arguments);
        EXPECT_EQ(run.exitCode, 1);
        if (message.empty()) {
            EXPECT_NE(run.err.find("kaputt.tsl"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, message);
        }
        // Holds for all targets: ziel.txt is there from the start, while ziel.xls and the folder
        // fehlt must not appear.
        EXPECT_EQ(dir.listing(), "kaputt.tsl\nleer.tsl\nsammlung.tsl\nziel.txt\n");
        EXPECT_EQ(ReadBytes(dir.file("ziel.txt")), "alt");
    }
}

TEST(CommandLine, AFileAloneStillOpensTheWindow) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    // The window runs until it is closed: still running after three seconds.
    const ProgramRun run = RunTessarin(dir.path(), "sammlung.tsl", "QT_QPA_PLATFORM=offscreen timeout 3");
    EXPECT_EQ(run.exitCode, 124) << run.err;
}

// The menu commands and the command line write the same bytes for the same collection.
class MenuAndCommandLine : public MainWindowTest {
protected:
    // Runs one menu export and returns the bytes of the file. The answers are registered before
    // trigger(), because the command asks for them while it runs: first the file name, then what
    // expectMessages adds.
    std::string exportThroughMenu(QAction* action, const QString& dialogTitle, const char* name,
                                  const std::function<void()>& expectMessages) {
        platform.expectFileDialog(dialogTitle, QString::fromStdString(dir.file(name)));
        expectMessages();
        action->trigger();
        return ReadBytes(dir.file(name));
    }
};

TEST_F(MenuAndCommandLine, WriteTheSameBytes) {
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Horror"),
            QStringLiteral("Say \"Hi\"; ok"));
    addFilm(QStringLiteral(" Die Brücke"), QStringLiteral("1"), QStringLiteral("VCD"), QStringLiteral("Drama"),
            QStringLiteral("5 €"));
    addSpiel(QStringLiteral("Myst"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    // The command line can see only what is on disk, so the collection is saved before the first
    // comparison.
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(dir.file("s.tsl")));
    ui->MainSave->trigger();

    const QString done = QStringLiteral("Export erfolgreich beendet");
    // Returns a function that registers the closing question, answered with No so that nothing is
    // opened. The text is captured by value because the parameter is gone when the function runs;
    // the rest is captured by reference, so it may be called only inside this test.
    const auto question = [&](const QString& text) {
        return [&, text] { platform.expectMessage(text, done, MsgButtons::YesNo, MsgIcon::None, MsgResult::No); };
    };
    const auto report = question(QStringLiteral("Die Daten der CD-Sammlungen wurden erfolgreich in den Report "
                                                "geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung öffnen?"));
    const auto dif = question(QStringLiteral(
        "Die Daten wurden erfolgreich in den Report geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung "
        "öffnen?\r\rHinweis:\rSollten *.dif-Dateien auf das Programm \"Quicktime\" registriert\rsein, öffnen Sie die "
        "gespeicherte Datei manuell mit Excel."));
    // A workbook export shows two messages: the request for patience, then the closing question.
    // The trailing () runs the function that question returns at once, which keeps them in this
    // order.
    const auto workbook = [&](const char* list) {
        return [&, list] {
            platform.expectMessage(QStringLiteral("Die %1 wird nun in das Excel-Format konvertiert.\rBitte haben Sie "
                                                  "einen Augenblick Geduld.").arg(QString::fromLatin1(list)),
                                   QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
            question(QStringLiteral("Die %1 wurde erfolgreich gespeichert. Sie können den Report mit Excel formatieren "
                                    "und bearbeiten.\rWollen Sie die Datei jetzt mit der Standardanwendung öffnen?")
                         .arg(QString::fromLatin1(list)))();
        };
    };
    const QString excel = QStringLiteral("als Exceldatei exportieren");
    struct Case {
        QAction* action;
        QString dialog;
        const char* menuFile;
        std::function<void()> messages;
        const char* arguments;
        const char* commandFile;
    };
    // Each pair uses two file names. With a shared one, a command line that wrote nothing would
    // leave the menu's file there and still compare equal. The films are requested both with
    // --filme and without an option.
    const Case cases[] = {
        {ui->txtexport, QStringLiteral("als Textdatei exportieren"), "m.txt", report, "txt", "c.txt"},
        {ui->HTMLDateihtmhtml1, QStringLiteral("als HTML-Datei exportieren"), "m.html", report, "html", "c.html"},
        {ui->ExportDifFilm, excel, "m.dif", dif, "dif --filme", "c.dif"},
        {ui->ExportDifSpiel, excel, "m2.dif", dif, "dif --spiele", "c2.dif"},
        {ui->ExportCsvFilm, QStringLiteral("als CSV-Datei exportieren"), "m.csv", report, "csv", "c.csv"},
        {ui->ExportCsvSpiel, QStringLiteral("als CSV-Datei exportieren"), "m2.csv", report, "csv --spiele", "c2.csv"},
        {ui->Filmliste1, excel, "m.xls", workbook("Filmliste"), "xls", "c.xls"},
        {ui->Spieleliste1, excel, "m2.xls", workbook("Spieleliste"), "xls --spiele", "c2.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string menu = exportThroughMenu(c.action, c.dialog, c.menuFile, c.messages);
        const ProgramRun run = RunTessarin(dir.path(), std::string("--export ") + c.arguments + " s.tsl " + c.commandFile);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Two empty results would be equal as well, so the comparison counts only with content.
        EXPECT_FALSE(menu.empty());
        EXPECT_EQ(ReadBytes(dir.file(c.commandFile)), menu);
    }

    // An .xlsx workbook carries the time it was made; everything else is the same.
    exportThroughMenu(ui->Filmliste1, excel, "m.xlsx", workbook("Filmliste"));
    // An assertion, since the comparison below makes no sense without c.xlsx. The menu action is
    // the one that wrote m.xls above; only the ending of the chosen name differs.
    ASSERT_EQ(RunTessarin(dir.path(), "--export xlsx s.tsl c.xlsx").exitCode, 0);
    const std::string compare = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/main/same_workbook.py' '" +
                                dir.file("m.xlsx") + "' '" + dir.file("c.xlsx") + "'";
    // Anything but 0 fails, whether the script found a difference or could not be started.
    EXPECT_EQ(std::system(compare.c_str()), 0) << compare;
}

}  // namespace
