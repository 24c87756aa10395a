// The program run from a shell or a script: exports without a window and without a
// display, the help and the version. Every run here has no DISPLAY, no
// WAYLAND_DISPLAY and no QT_QPA_PLATFORM unless a case sets them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "data/collection_file.h"
#include "export/csv.h"
#include "export/exports.h"
#include "export/sheet_table.h"
#include "support/main_window_fixture.h"
#include "support/pdf_text.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program in folder with the arguments (shell words).
ProgramRun RunTessarin(const std::string& folder, const std::string& arguments, const char* environment = "") {
    const TempDir logs;
    // A state folder of its own: no journal that an earlier window left offers itself.
    const std::string command = "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                "XDG_STATE_HOME='" + logs.path() + "' " + environment + " '" TESSARIN_PROGRAM "' " +
                                arguments + " > '" + logs.file("out") + "' 2> '" + logs.file("err") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(logs.file("out")), ReadBytes(logs.file("err"))};
}

// A collection file with films, a game, a lending line and a wish of each kind.
TDatBas WriteSample(const std::string& path) {
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "DVD", "Horror", "Director's Cut"});
    store.FilmAdd(
        TFilm{"Die Br\xFC"
              "cke; \"1959\"",
              "1", "VCD", "Drama", "5 \x80"});
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", ""});
    CollectionLines lines;
    lines.verleih = {"Tom - Alien"};
    lines.filmWunsch = {"Heat"};
    lines.spielWunsch = {"Doom"};
    WriteCollectionFile(path, store, lines);
    return store;
}

SheetTable FilmSheet() {
    return {"My Sheet Name",
            {{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"},
             {1.0, "Alien", "2", "DVD", "Horror", "Director's Cut"},
             {2.0, "Die Brücke; \"1959\"", "1", "VCD", "Drama", "5 €"}}};
}

TEST(CommandLine, EachFormatWritesWhatItsExportFunctionWrites) {
    TempDir dir;
    const TDatBas store = WriteSample(dir.file("sammlung.tsl"));
    CollectionLines lines;
    TDatBas read;
    ReadCollectionFile(dir.file("sammlung.tsl"), read, lines);
    const std::pair<const char*, std::string> cases[] = {
        {"--export txt sammlung.tsl ziel.txt", std::string(TextReportLines(store, lines).text())},
        {"--export html sammlung.tsl ziel.html", std::string(HtmlPageLines(store, lines).text())},
        {"--export dif sammlung.tsl ziel.dif", std::string(DifLines<TFilm>(store).text())},
        {"--export DIF --spiele sammlung.tsl ziel.dif", std::string(DifLines<TSpiel>(store).text())},
        {"--export csv --filme sammlung.tsl ziel.csv", std::string(CsvLines<TFilm>(store).text())},
        {"--export csv --spiele sammlung.tsl ziel.csv", std::string(CsvLines<TSpiel>(store).text())},
        {"--export xls sammlung.tsl ziel.xls", XlsWorkbookBytes(FilmSheet())},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = RunTessarin(dir.path(), arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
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
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF was written but not read back";
    for (const char* expected : {"sammlung.tsl", "Alien", "Die Brücke; \"1959\"", "€", "Myst", "Tom - Alien", "Heat",
                                 "Doom", "Seite 1 von 1"}) {
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected;
    }
}

// --filter finds what the window's filter finds (case, accents and spelt-out umlauts
// aside) and narrows only the list --filme or --spiele names; every entry keeps its
// number in the list, and the file names the filter where it has a heading.
TEST(CommandLine, AFilterNarrowsTheNamedList) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* arguments;
        std::vector<std::string> written;  // parts of the file
        std::vector<std::string> left;     // not in the file
    } cases[] = {
        {"--export csv --filme --filter BRUECKE sammlung.tsl ziel.csv",
         {bom + "Nummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n"
                "2;\"Die Brücke; \"\"1959\"\"\";1;VCD;Drama;5 €\r\n"},
         {"Alien", "Filter"}},
        {"--export txt --filme --filter 'Brücke' sammlung.tsl ziel.txt",
         {" \r\n Filmliste (Filter: Br\xFC"
          "cke): \r\n *************************** \r\n \r\n Die Br\xFC"
          "cke; \"1959\"  ( 1 * VCD )\r\n \r\n",
          " Spieleliste: \r\n", " Myst  ( Adventure )\r\n", " Tom - Alien\r\n", " Heat\r\n"},
         {" Alien  ("}},
        {"--export=html --filme --filter=alien sammlung.tsl ziel.html",
         {"  <title>Tessarin-Liste (Filter: alien)</title>\r\n", "<center><b><u>Filme (Filter: alien) :</u></b>",
          " <tr><td>1</td><td>Alien</td>", "<td>Myst</td>"},
         {"1959"}},
        {"--export dif --spiele --filter 'adventure' sammlung.tsl ziel.dif",
         {"\"Die CD-Sammlung enthaelt 1 Spiele (Filter: adventure)\"\r\n", "\"Myst \""},
         {}},
        {"--export dif --spiele --filter 'zzz' sammlung.tsl ziel.dif",
         {"\"Die CD-Sammlung enthaelt 0 Spiele (Filter: zzz)\"\r\n"},
         {"Myst"}},
        {"--export xls --filme --filter '\"1959\"' sammlung.tsl ziel.xls",
         {XlsWorkbookBytes({"My Sheet Name",
                            {{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"},
                             {2.0, "Die Brücke; \"1959\"", "1", "VCD", "Drama", "5 €"}}})},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunTessarin(dir.path(), c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        const std::string target = std::string(c.arguments).substr(std::string(c.arguments).rfind(' ') + 1);
        const std::string written = ReadBytes(dir.file(target));
        for (const std::string& part : c.written) EXPECT_NE(written.find(part), std::string::npos) << part;
        for (const std::string& part : c.left) EXPECT_EQ(written.find(part), std::string::npos) << part;
    }

    const ProgramRun pdf = RunTessarin(dir.path(), "--export pdf --spiele --filter zzz sammlung.tsl katalog.pdf");
    EXPECT_EQ(pdf.exitCode, 0);
    EXPECT_EQ(pdf.err, "");
    const auto text = PdfToText(QString::fromStdString(dir.file("katalog.pdf")));
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF was written but not read back";
    EXPECT_TRUE(text->contains(QStringLiteral("Alien")));
    EXPECT_TRUE(text->contains(QStringLiteral("Tom - Alien")));
    EXPECT_FALSE(text->contains(QStringLiteral("Myst")));
}

TEST(CommandLine, HelpAndVersionAreGerman) {
    TempDir dir;
    const ProgramRun help = RunTessarin(dir.path(), "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Aufruf: tessarin [SAMMLUNG.tsl]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("FORMAT ist eines von: txt, html, dif, xls, xlsx, csv, pdf"), std::string::npos)
        << help.out;
    const ProgramRun version = RunTessarin(dir.path(), "--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Tessarin v1.0\n");
}

TEST(CommandLine, WrongUsageEndsWithCodeTwoAndWritesNothing) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    const std::pair<const char*, const char*> cases[] = {
        {"--export", "tessarin: Nach --export fehlt das FORMAT."},
        {"--export odt sammlung.tsl ziel",
         "tessarin: Unbekanntes Format „odt“; möglich sind: txt, html, dif, xls, xlsx, csv, pdf."},
        {"--export csv --filme --spiele sammlung.tsl ziel", "tessarin: Bitte nur --filme oder --spiele angeben."},
        {"--export txt --spiele sammlung.tsl ziel",
         "tessarin: --filme und --spiele gelten nur für die Formate dif, xls, xlsx, csv."},
        {"--export csv sammlung.tsl", "tessarin: Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."},
        {"--export csv sammlung.tsl ziel noch-eins",
         "tessarin: Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."},
        {"--export xls sammlung.tsl ziel.xlsx", "tessarin: Beim Format xls muss ZIEL auf .xls enden."},
        {"--export xlsx sammlung.tsl ziel", "tessarin: Beim Format xlsx muss ZIEL auf .xlsx enden."},
        {"--spiele sammlung.tsl ziel", "tessarin: --filme und --spiele gelten nur zusammen mit --export."},
        {"--export csv --leise sammlung.tsl ziel", "tessarin: Unbekannte Option „--leise“."},
        {"--export txt sammlung.tsl ./sammlung.tsl",
         "tessarin: ZIEL ist die Sammlung selbst; sie würde überschrieben."},
        {"--bogus", "tessarin: Unbekannte Option „--bogus“."},
        {"--bogus sammlung.tsl", "tessarin: Unbekannte Option „--bogus“."},
        {"-x --help", "tessarin: Unbekannte Option „-x“."},
        {"- ziel", "tessarin: Unbekannte Option „-“."},
        {"--export csv --export txt sammlung.tsl ziel", "tessarin: Die Option „--export“ ist mehrfach angegeben."},
        {"--export=csv --export=csv sammlung.tsl ziel", "tessarin: Die Option „--export“ ist mehrfach angegeben."},
        {"--export csv --filme --filme sammlung.tsl ziel", "tessarin: Die Option „--filme“ ist mehrfach angegeben."},
        {"--filme --filme", "tessarin: Die Option „--filme“ ist mehrfach angegeben."},
        {"-v --version", "tessarin: Die Option „--version“ ist mehrfach angegeben."},
        {"--help -?", "tessarin: Die Option „-?“ ist mehrfach angegeben."},
        {"--export csv --spiele=ja sammlung.tsl ziel", "tessarin: Die Option „--spiele“ hat keinen Wert."},
        {"-- sammlung.tsl ziel", "tessarin: Es fehlt die Option --export FORMAT."},
        {"--export csv --filter alien sammlung.tsl ziel",
         "tessarin: --filter gilt nur zusammen mit --filme oder --spiele."},
        {"--export txt --filter alien sammlung.tsl ziel",
         "tessarin: --filter gilt nur zusammen mit --filme oder --spiele."},
        {"--export csv --filme sammlung.tsl ziel --filter", "tessarin: Nach --filter fehlt der TEXT."},
        {"--export csv --filme --filter= sammlung.tsl ziel", "tessarin: Nach --filter fehlt der TEXT."},
        {"--export csv --filme --filter '' sammlung.tsl ziel", "tessarin: Nach --filter fehlt der TEXT."},
        {"--export csv --filme --filter a --filter=b sammlung.tsl ziel",
         "tessarin: Die Option „--filter“ ist mehrfach angegeben."},
        {"--filter alien sammlung.tsl ziel", "tessarin: Es fehlt die Option --export FORMAT."},
    };
    const std::string collection = ReadBytes(dir.file("sammlung.tsl"));
    // A wrong call never gets as far as the display: not even an unreachable one aborts it.
    for (const char* display : {"", "DISPLAY=:97 WAYLAND_DISPLAY=nirgends QT_QPA_PLATFORM=xcb"}) {
        for (const auto& [arguments, message] : cases) {
            SCOPED_TRACE(std::string(arguments) + " " + display);
            const ProgramRun run = RunTessarin(dir.path(), arguments, display);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err, std::string(message) +
                                   "\nAufruf: tessarin --export FORMAT [--filme|--spiele] SAMMLUNG.tsl ZIEL\n"
                                   "Mehr mit: tessarin --help\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(dir.listing(), "sammlung.tsl\n");
        }
    }
    EXPECT_EQ(ReadBytes(dir.file("sammlung.tsl")), collection);
}

// Another name for the collection must not make it the target: a hard link would
// even be written in place, the collection's bytes lost.
TEST(CommandLine, NoNameOfTheCollectionIsTakenAsTheTarget) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    const std::string collection = ReadBytes(dir.file("sammlung.tsl"));
    ASSERT_EQ(::mkdir(dir.file("ordner").c_str(), 0777), 0);
    ASSERT_EQ(::link(dir.file("sammlung.tsl").c_str(), dir.file("hart.tsl").c_str()), 0);
    ASSERT_EQ(::link(dir.file("sammlung.tsl").c_str(), dir.file("hart.xls").c_str()), 0);
    ASSERT_EQ(::symlink("sammlung.tsl", dir.file("weich.tsl").c_str()), 0);
    ASSERT_EQ(::symlink("../weich.tsl", dir.file("ordner/weich.xlsx").c_str()), 0);
    const std::string listing = dir.listing();
    const std::string cases[] = {
        "--export txt sammlung.tsl hart.tsl",
        "--export xls --spiele sammlung.tsl hart.xls",
        "--export html hart.tsl sammlung.tsl",
        "--export csv sammlung.tsl weich.tsl",
        "--export pdf weich.tsl sammlung.tsl",
        "--export xlsx sammlung.tsl ordner/weich.xlsx",
        "--export dif sammlung.tsl ordner/../sammlung.tsl",
        "--export txt sammlung.tsl '" + dir.path() + "/ordner/../hart.tsl'",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = RunTessarin(dir.path(), arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("tessarin: ZIEL ist die Sammlung selbst; sie würde überschrieben.\n", 0), 0u)
            << run.err;
        EXPECT_EQ(ReadBytes(dir.file("sammlung.tsl")), collection);
        EXPECT_EQ(dir.listing(), listing);
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("sammlung.tsl").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 3u);
}

// A file name is bytes, not necessarily UTF-8: the program opens and writes exactly the
// names given (here Latin-1 "ä"); a message shows the name as well as it can.
TEST(CommandLine, FileNamesAreTheBytesGiven) {
    TempDir dir;
    const TDatBas store = WriteSample(dir.file("lat\xE4.tsl"));
    CollectionLines lines;
    TDatBas read;
    ReadCollectionFile(dir.file("lat\xE4.tsl"), read, lines);
    const ProgramRun run = RunTessarin(dir.path(), "--export txt 'lat\xE4.tsl' 'ziel\xE4.txt'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.listing(), "lat\xE4.tsl\nziel\xE4.txt\n");
    EXPECT_EQ(ReadBytes(dir.file("ziel\xE4.txt")), std::string(TextReportLines(store, lines).text()));

    const ProgramRun missing = RunTessarin(dir.path(), "--export txt 'fehlt\xE4.tsl' ziel.txt");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "tessarin: Die Datei \"fehlt\xEF\xBF\xBD.tsl\" kann nicht geöffnet werden: Datei oder Ordner "
              "nicht gefunden.\n");
}

TEST(CommandLine, FileErrorsEndWithCodeOneAndLeaveTheTargetAlone) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    WriteCollectionFile(dir.file("leer.tsl"), TDatBas(), CollectionLines{});
    WriteBytes(dir.file("kaputt.tsl"), std::string(3072 + 100, 'x'));
    WriteBytes(dir.file("ziel.txt"), "alt");
    const std::pair<const char*, std::string> cases[] = {
        {"--export txt fehlt.tsl ziel.txt",
         "tessarin: Die Datei \"fehlt.tsl\" kann nicht geöffnet werden: Datei oder Ordner nicht gefunden.\n"},
        {"--export txt . ziel.txt",
         "tessarin: Die Datei \".\" kann nicht geöffnet werden: Das ist ein Ordner, keine Datei.\n"},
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
        EXPECT_EQ(dir.listing(), "kaputt.tsl\nleer.tsl\nsammlung.tsl\nziel.txt\n");
        EXPECT_EQ(ReadBytes(dir.file("ziel.txt")), "alt");
    }
}

// A collection larger than the memory the run may use ends with a German message and
// code 1, never with the system killing the process, where the export holds the
// collection (the catalogue); nothing is written. The exports written as the file is
// read are not refused (ALargeCsvExportRunsInFiftyMegabytes).
TEST(CommandLine, ACollectionTooLargeForTheMemoryLimitIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit of this test allows";
#endif
    TempDir dir;
    WriteBytes(dir.file("riesig.tsl"), "");
    // 20,000,000 entries with empty texts need about 4.8 GB (61 GB of file, sparse).
    ASSERT_EQ(::truncate(dir.file("riesig.tsl").c_str(), 20'000'000LL * 3072), 0);
    const ProgramRun run = RunTessarin(dir.path(), "--export pdf riesig.tsl ziel", "prlimit --as=3000000000 --core=0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessarin: Die Datei \"riesig.tsl\" ist zu groß für den verfügbaren Arbeitsspeicher.\n");
    EXPECT_EQ(dir.listing(), "riesig.tsl\n");
}

// Every list long enough that the exports pass their text on to the target several
// times, walking the collection file once for each list: the bytes are those of the
// export held whole. A torn last row, found after the target's temporary file was
// made, leaves the old target and nothing else.
TEST(CommandLine, LongExportsAreWrittenWholeOrNotAtAll) {
    TempDir dir;
    TDatBas store;
    CollectionLines lines;
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        store.FilmAdd(TFilm{"Film " + n, "1", "DVD", i % 7 == 0 ? "    " : "Drama", "<b>\"gut\"; & mehr</b>"});
        store.SpielAdd(TSpiel{"Spiel " + n, "2", "Adventure", "=1+1"});
        if (i % 3 == 0) lines.verleih.push_back("Tom - Film " + n);
        if (i % 4 == 0) lines.filmWunsch.push_back("Wunschfilm " + n);
        if (i % 5 == 0) lines.spielWunsch.push_back("Wunschspiel " + n);
    }
    WriteCollectionFile(dir.file("sammlung.tsl"), store, lines);
    const std::pair<const char*, std::string> cases[] = {
        {"txt sammlung.tsl ziel", std::string(TextReportLines(store, lines).text())},
        {"html sammlung.tsl ziel", std::string(HtmlPageLines(store, lines).text())},
        {"dif sammlung.tsl ziel", std::string(DifLines<TFilm>(store).text())},
        {"dif --spiele sammlung.tsl ziel", std::string(DifLines<TSpiel>(store).text())},
        {"csv sammlung.tsl ziel", std::string(CsvLines<TFilm>(store).text())},
        {"csv --spiele sammlung.tsl ziel", std::string(CsvLines<TSpiel>(store).text())},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_GT(expected.size(), std::size_t{1} << 20);
        const ProgramRun run = RunTessarin(dir.path(), std::string("--export ") + arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(ReadBytes(dir.file("ziel")) == expected) << "not the bytes of the export held whole";
    }

    std::ofstream(dir.file("sammlung.tsl"), std::ios::binary | std::ios::app) << std::string(100, 'x');
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        WriteBytes(dir.file("ziel"), "alt");
        const ProgramRun run = RunTessarin(dir.path(), std::string("--export ") + arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("sammlung.tsl"), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(dir.file("ziel")), "alt");
        EXPECT_EQ(dir.listing(), "sammlung.tsl\nziel\n");
    }
}

// A collection file of count films named "Film Nummer 0000001" and so on, each with
// the same short fields and nothing else; written a block of rows at a time, as the
// file's layout has it: a row of twelve fields, each a length byte and 255 bytes.
void WriteFilmCollection(const std::string& path, std::size_t count) {
    constexpr std::size_t kField = 256;
    constexpr std::size_t kRow = 12 * kField;
    constexpr std::size_t kBlockRows = 1024;
    const auto field = [](std::string_view text) {
        std::string bytes(kField, '\0');
        bytes[0] = static_cast<char>(text.size());
        bytes.replace(1, text.size(), text);
        return bytes;
    };
    std::string row = field("Film Nummer 0000000") + field("1") + field("DVD") + field("Drama") + field("gut erhalten");
    while (row.size() < kRow) row += field("x");
    std::string block;
    for (std::size_t i = 0; i < kBlockRows; ++i) block += row;
    std::ofstream out(path, std::ios::binary);
    for (std::size_t done = 0; done < count;) {
        const std::size_t rows = std::min(kBlockRows, count - done);
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string number = std::to_string(done + i + 1);
            block.replace(i * kRow + 1 + 19 - number.size(), number.size(), number);
        }
        out.write(block.data(), static_cast<std::streamsize>(rows * kRow));
        done += rows;
    }
    ASSERT_TRUE(out.flush()) << path;
}

// The CSV export of 300,000 films (a collection file of 900 MB) reads the file a block
// of rows at a time and writes as it goes: it runs in a memory cgroup of 50 MB, which
// holding the collection (over 700 MB) would overrun many times.
TEST(CommandLine, ALargeCsvExportRunsInFiftyMegabytes) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    constexpr std::size_t kFilms = 300'000;
    TempDir dir;
    WriteFilmCollection(dir.file("gross.tsl"), kFilms);
    const std::string arguments = "--export csv gross.tsl ziel.csv";
    ProgramRun run;
    if (CanMakeMemoryCgroup()) {
        const ChildResult child = RunInChild({.cgroupMemoryBytes = 50 << 20}, [&](std::string& message) {
            const ProgramRun inCgroup = RunTessarin(dir.path(), arguments);
            message = inCgroup.err;
            return inCgroup.exitCode;
        });
        run.exitCode = child.exitCode;
        run.err = child.message;
    } else {
        // Address space is no resident size: the libraries and thread stacks of Qt alone
        // take hundreds of megabytes of it. 1 GB still refuses holding the collection.
        std::cout << "No memory cgroup can be made here: the limit is RLIMIT_AS of 1 GB.\n";
        run = RunTessarin(dir.path(), arguments, "prlimit --as=1000000000 --core=0");
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string csv = ReadBytes(dir.file("ziel.csv"));
    const std::string head =
        "\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n"
        "1;Film Nummer 0000001;1;DVD;Drama;gut erhalten\r\n"
        "2;Film Nummer 0000002;1;DVD;Drama;gut erhalten\r\n";
    EXPECT_EQ(csv.substr(0, head.size()), head);
    const std::string tail =
        "\r\n299999;Film Nummer 0299999;1;DVD;Drama;gut erhalten\r\n"
        "300000;Film Nummer 0300000;1;DVD;Drama;gut erhalten\r\n";
    EXPECT_TRUE(csv.ends_with(tail)) << csv.substr(csv.size() - std::min(csv.size(), tail.size()));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<std::ptrdiff_t>(kFilms + 1));
}

// A call that starts with a file opens the window with it; what follows the file is
// not looked at, options included, those of Qt too (a platform that does not exist
// would end the run).
TEST(CommandLine, AFileFirstOpensTheWindow) {
    TempDir dir;
    WriteSample(dir.file("sammlung.tsl"));
    for (const char* arguments :
         {"sammlung.tsl", "sammlung.tsl -v", "sammlung.tsl --export txt sammlung.tsl ziel.txt", "sammlung.tsl --bogus",
          "sammlung.tsl -platform bogus", "sammlung.tsl -style nix -reverse -qwindowgeometry 1x1"}) {
        SCOPED_TRACE(arguments);
        // The window runs until it is closed: still running after three seconds.
        const ProgramRun run = RunTessarin(dir.path(), arguments, "QT_QPA_PLATFORM=offscreen timeout 3");
        EXPECT_EQ(run.exitCode, 124) << run.err;
        EXPECT_EQ(run.out, "");
        // Nothing written but the lock of the open collection, which the stopped
        // window could not remove (the next window takes it over).
        EXPECT_EQ(dir.listing(), ".sammlung.tsl.tessarin-lock\nsammlung.tsl\n");
    }
}

// A collection whose every field and line holds the given text between words.
void WriteEveryFieldHolding(const std::string& path, const std::string& between) {
    const auto text = [&](const std::string& a, const std::string& b) { return a + between + b; };
    TDatBas store;
    store.FilmAdd(
        TFilm{text("Alien", "2"), text("2", ""), text("", "DVD"), text("Hor", "ror"), text("Director's", "Cut")});
    store.FilmAdd(TFilm{"Heat", "1", "VCD", "Drama", ""});
    store.SpielAdd(TSpiel{text("Myst", "III"), text("3", ""), text("Adven", "ture"), text("Say", "Hi")});
    CollectionLines lines;
    lines.verleih = {text("Tom", "Alien")};
    lines.filmWunsch = {text("Heat", "2")};
    lines.spielWunsch = {text("", "Doom")};
    WriteCollectionFile(path, store, lines);
}

// A collection from another program may hold line breaks in its fields: the workbooks
// and the catalogue show each as one blank, like every other export.
TEST(CommandLine, WorkbooksAndCatalogueShowALineBreakAsABlank) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("blank").c_str(), 0777), 0);
    WriteEveryFieldHolding(dir.file("blank/sammlung.tsl"), " ");
    const std::string compare = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/main/same_workbook.py' ";
    const std::pair<const char*, const char*> lineBreaks[] = {{"\r", "CR"}, {"\n", "LF"}, {"\r\n", "CR LF"}};
    for (const auto& [lineBreak, breakName] : lineBreaks) {
        TempDir broken;
        WriteEveryFieldHolding(broken.file("sammlung.tsl"), lineBreak);
        for (const char* format : {"xls", "xls --spiele", "xlsx", "xlsx --spiele", "pdf"}) {
            SCOPED_TRACE(std::string(format) + ", " + breakName);
            const std::string name =
                std::string("ziel.") + std::string(format).substr(0, std::string(format).find(' '));
            const std::string arguments = std::string("--export ") + format + " sammlung.tsl " + name;
            ASSERT_EQ(RunTessarin(broken.path(), arguments).exitCode, 0);
            ASSERT_EQ(RunTessarin(dir.file("blank"), arguments).exitCode, 0);
            const std::string written = broken.file(name);
            const std::string expected = dir.file("blank/" + name);
            if (name.ends_with(".xls")) {
                EXPECT_TRUE(ReadBytes(written) == ReadBytes(expected)) << "not the bytes of the workbook with blanks";
            } else if (name.ends_with(".xlsx")) {
                EXPECT_EQ(std::system((compare + "'" + written + "' '" + expected + "'").c_str()), 0);
            } else {
                const auto text = PdfToText(QString::fromStdString(written));
                if (!text)
                    GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF was written but not read back";
                EXPECT_EQ(text->toStdString(),
                          PdfToText(QString::fromStdString(expected)).value_or(QString()).toStdString());
            }
        }
    }
}

// Names of the temporary files in a folder, which no finished export may leave.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tessarin-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// An .xlsx export killed half way (here by the file size limit, while the workbook's
// rows are written) leaves its files beside the target. The next export of that target
// removes them, and a finished export leaves none, neither there nor in TMPDIR.
TEST(CommandLine, AKilledWorkbookExportLeavesNothingForGood) {
    TempDir dir;
    TempDir temporaryFolder;
    TDatBas store;
    for (int i = 0; i < 2000; ++i)
        store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "DVD", "Drama", std::string(200, 'k')});
    WriteCollectionFile(dir.file("sammlung.tsl"), store, CollectionLines());
    const std::string environment = "TMPDIR='" + temporaryFolder.path() + "'";
    const ProgramRun killed = RunTessarin(dir.path(), "--export xlsx sammlung.tsl ziel.xlsx",
                                          (environment + " prlimit --fsize=65536 --core=0").c_str());
    ASSERT_NE(killed.exitCode, 0) << killed.err;
    const std::vector<std::string> left = Temporaries(dir.path());
    ASSERT_EQ(left.size(), 2u) << "the target's temporary file and the workbook's scratch file\n" << dir.listing();
    for (const std::string& name : left) {
        const int fd = ::open(dir.file(name).c_str(), O_RDONLY);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "still locked: " << name;
        ::close(fd);
        const timespec hourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
    }

    const ProgramRun run = RunTessarin(dir.path(), "--export xlsx sammlung.tsl ziel.xlsx", environment.c_str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.listing(), "sammlung.tsl\nziel.xlsx\n");
    // Qt may keep a runtime folder there; a scratch file would be a plain file.
    for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder.path())) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

// The menu commands and the command line write the same bytes for the same collection.
class MenuAndCommandLine : public MainWindowTest {
protected:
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
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(dir.file("s.tsl")));
    ui->MainSave->trigger();

    const QString done = QStringLiteral("Export erfolgreich beendet");
    const auto question = [&](const QString& text) {
        return [&, text] { platform.expectMessage(text, done, MsgButtons::YesNo, MsgIcon::None, MsgResult::No); };
    };
    const auto report =
        question(QStringLiteral("Die Daten der CD-Sammlungen wurden erfolgreich in den Report "
                                "geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung öffnen?"));
    const auto dif = question(QStringLiteral(
        "Die Daten wurden erfolgreich in den Report geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung "
        "öffnen?\r\rHinweis:\rSollten *.dif-Dateien auf das Programm \"Quicktime\" registriert\rsein, öffnen Sie die "
        "gespeicherte Datei manuell mit Excel."));
    const auto workbook = [&](const char* list) {
        return [&, list] {
            platform.expectMessage(QStringLiteral("Die %1 wird nun in das Excel-Format konvertiert.\rBitte haben Sie "
                                                  "einen Augenblick Geduld.")
                                       .arg(QString::fromLatin1(list)),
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
        const ProgramRun run =
            RunTessarin(dir.path(), std::string("--export ") + c.arguments + " s.tsl " + c.commandFile);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(menu.empty());
        EXPECT_EQ(ReadBytes(dir.file(c.commandFile)), menu);
    }

    // An .xlsx workbook carries the time it was made; everything else is the same.
    exportThroughMenu(ui->Filmliste1, excel, "m.xlsx", workbook("Filmliste"));
    ASSERT_EQ(RunTessarin(dir.path(), "--export xlsx s.tsl c.xlsx").exitCode, 0);
    const std::string compare = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/main/same_workbook.py' '" +
                                dir.file("m.xlsx") + "' '" + dir.file("c.xlsx") + "'";
    EXPECT_EQ(std::system(compare.c_str()), 0) << compare;
}

}  // namespace
