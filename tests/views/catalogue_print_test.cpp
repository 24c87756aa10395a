// The printed catalogue, read back from its PDF with pdftotext.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "support/pdf_text.h"
#include "support/test_files.h"
#include "views/catalogue_print.h"

namespace {

// Fixed, so that the pages can be searched for the literal "Stand: 15.12.2026" whatever day the
// tests run.
const QDate kDay(2026, 12, 15);
// In the order the sections must have on paper: the first test walks this list and compares
// positions. No heading is contained in another, so counting one in the text does not count a
// second one too.
const QStringList kHeadings{QStringLiteral("Filmliste"), QStringLiteral("Filme: Wunschliste"),
                            QStringLiteral("Spieleliste"), QStringLiteral("Spiele: Wunschliste"),
                            QStringLiteral("Verliehen")};

// Literals here are UTF-8 while the records hold CP1252, so text with umlauts or signs such as €
// passes through here on its way into a record.
std::string Cp(const char* utf8) { return Utf8ToCp1252(utf8); }

// Expands to several statements that declare var in the caller's scope, so it cannot be the lone
// body of an if or a loop. GTEST_SKIP returns from the enclosing function, which must therefore
// return void; inside a loop over cases it ends the whole test. var refers into the optional
// declared beside it, and both last until the scope ends.
#define READ_PDF_OR_SKIP(var, ...)                                                         \
    const std::optional<QString> var##Read = PdfToText(__VA_ARGS__);                       \
    if (!var##Read) GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing"; \
    const QString& var = *var##Read

// The PDF and the page count both come from content(), so a test can hold the pages really written
// against those the layout works out. GoogleTest builds a new fixture for each test, which gives
// each one an empty folder and an empty collection.
class CataloguePdf : public ::testing::Test {
protected:
    TempDir dir;
    TDatBas store;
    CollectionLines lines;

    // Built anew at each call, so it shows what the test has put into store and lines by then.
    // sourceFile is not given here; the test that needs it sets it on its own copy.
    CatalogueContent content() const { return CatalogueContent{store, lines, QStringLiteral("sammlung.tsl"), kDay}; }
    // The name is the same at each call: a second PDF within one test takes the place of the
    // first, which must have been read by then.
    QString writePdf() const {
        const std::string path = dir.file("liste.pdf");
        WriteCataloguePdf(path, content());
        return QString::fromStdString(path);
    }
    // The pages the layout counts for the PDF's paper.
    int computedPages() const {
        // Nothing is painted here: the writer gives the layout a device to measure on, with the
        // same page layout a PDF gets. The buffer is declared first because the writer points to
        // it and must be destroyed before it.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(CataloguePageLayout());
        return CataloguePages(content(), writer).pageCount();
    }
};

TEST_F(CataloguePdf, SmallCollectionShowsEveryFieldOnce) {
    // €, ™ and the quotation marks „“ lie between 0x80 and 0x9F in CP1252, where Latin-1 has
    // control characters. Text converted as Latin-1 would keep the umlauts but lose these.
    store.FilmAdd(TFilm{Cp("Die Fälscher"), "2", "DVD", "Drama", Cp("Oscar für Österreich")});
    store.FilmAdd(TFilm{Cp("Amélie"), "1", "VCD", Cp("Komödie"), Cp("Preis 9,99 €")});
    store.SpielAdd(TSpiel{Cp("Sängerkrieg"), "3", "Strategie", Cp("läuft mit Maus™")});
    store.SpielAdd(TSpiel{Cp("Fußball Manager"), "1", "Sport", Cp("„Klassiker“")});
    lines.filmWunsch = {Cp("Die Brücke am Kwai")};
    lines.spielWunsch = {Cp("Müllabfuhr-Simulator")};
    lines.verleih = {Cp("Jürgen hat Amélie (seit März)")};
    READ_PDF_OR_SKIP(text, writePdf());

    for (const char* field : {"Die Fälscher", "Oscar für Österreich", "Amélie", "VCD", "Komödie", "Preis 9,99 €",
                              "Sängerkrieg", "Strategie", "läuft mit Maus™", "Fußball Manager", "„Klassiker“",
                              "Die Brücke am Kwai", "Müllabfuhr-Simulator", "Jürgen hat Amélie (seit März)"}) {
        // Looks for presence rather than a count, because "Amélie" stands both in the film list
        // and in the lending line.
        EXPECT_TRUE(text.contains(QString::fromUtf8(field))) << field;
    }
    for (const char* title : {"Nummer", "Filmname", "CD-Anzahl", "CD-Format", "Genre", "Kommentar", "Spiel"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
    }
    // Starts at -1 so that a first heading at position 0 would still count as later. A missing
    // heading gives -1 from indexOf and fails the comparison as well.
    qsizetype previous = -1;
    for (const QString& heading : kHeadings) {
        EXPECT_EQ(text.count(heading), 1) << heading.toStdString();
        EXPECT_GT(text.indexOf(heading), previous) << heading.toStdString() << " out of the text report's order";
        previous = text.indexOf(heading);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("CD-Sammlung: sammlung.tsl")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stand: 15.12.2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1")));
    EXPECT_EQ(PdfPages(text).size(), 1);
}

TEST_F(CataloguePdf, EmptyListsLeaveTheirSectionsOut) {
    struct Case {
        const char* name;
        std::function<void(TDatBas&, CollectionLines&)> fill;
        QStringList headings;
    };
    // Each case fills some lists and names just the headings these should bring; the loop below
    // then checks all five, so a heading too many fails like one too few.
    const Case cases[] = {
        {"lending only", [](TDatBas&, CollectionLines& l) { l.verleih = {"Tom"}; }, {QStringLiteral("Verliehen")}},
        {"game wishes and a film",
         [](TDatBas& s, CollectionLines& l) {
             s.FilmAdd(TFilm{"Alien", "1", "DVD", "", ""});
             l.spielWunsch = {"Tetris"};
         },
         {QStringLiteral("Filmliste"), QStringLiteral("Spiele: Wunschliste")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives for the whole test, so without this reset the second case would still
        // hold the lending line "Tom" and print "Verliehen".
        store = TDatBas();
        lines = CollectionLines();
        c.fill(store, lines);
        READ_PDF_OR_SKIP(text, writePdf());
        for (const QString& heading : kHeadings) {
            EXPECT_EQ(text.count(heading), c.headings.contains(heading) ? 1 : 0) << heading.toStdString();
        }
    }
}

// Lines break between words, in every column: a word of a wrapped field, and a field as
// narrow as its column's title ("Dokumentation" under "Genre"), stands whole. Only a word
// wider than any column breaks inside, its pieces one after the other in its column.
TEST_F(CataloguePdf, LinesBreakBetweenWords) {
    // 9 letters and 150 times k make one word of 159 characters without a space, too wide for any
    // column. Its beginning occurs in no other cell, which lets the search below find the first
    // piece.
    const std::string giant = Cp("Überlänge") + std::string(150, 'k');
    const std::string whale =
        Cp("Eine Dokumentation über das Leben der Buckelwale im Nordatlantik und ihre Wanderungen");
    const std::string lent = Cp("Jürgen hat die Sammelbox mit allen Dokumentationen über Wale seit dem Sommer");
    // The giant word stands between ordinary words, so the change from breaking at spaces to
    // breaking inside a word, and back again, is covered too.
    const std::string praise = Cp("Sehenswert, ausgezeichnet mit vielen Preisen der Filmkritik; ") + giant + " Ende";
    store.FilmAdd(TFilm{whale, "1", "DVD", "Dokumentation", praise});
    store.FilmAdd(TFilm{"Heat", "2", "DivX 5.x", Cp("Porträt / Biographie"), lent});
    store.FilmAdd(TFilm{"Dune", "2", "AVI / MPEG", "Science Fiction / Action", ""});
    store.SpielAdd(TSpiel{"Myst", "1", "Echtzeit-Strategie", whale});
    lines.verleih = {lent};
    // With -bbox pdftotext writes each word as an element of its own, so a word broken over two
    // lines shows up as two entries instead of one.
    READ_PDF_OR_SKIP(boxes, writePdf(), {QStringLiteral("-bbox")});
    QStringList words;
    const QRegularExpression word(QStringLiteral("<word [^>]*>([^<]*)</word>"));
    for (auto m = word.globalMatch(boxes); m.hasNext();) words << m.next().captured(1);

    // Every word of every cell, as often as the cells hold it.
    std::map<QString, int> wanted;
    // Starts with the lending line, which is also the comment of "Heat". Its word "Sammelbox" is
    // therefore wanted twice, as is "Buckelwale", found in a film's name and in a game's comment.
    std::vector<std::string> cells{lent};
    for (const TFilm& f : store.films().all()) {
        cells.insert(cells.end(), {f.Name.str(), f.Genre.str(), f.Kommentar.str()});
    }
    for (const TSpiel& g : store.spiele().all()) cells.insert(cells.end(), {g.Genre.str(), g.Kommentar.str()});
    const QString longWord = QString::fromStdString(Cp1252ToUtf8(giant));
    for (const std::string& cell : cells) {
        for (const QString& w :
             QString::fromStdString(Cp1252ToUtf8(cell)).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The giant word must break, so it cannot be looked for whole; its pieces are checked
            // further down.
            if (w != longWord) ++wanted[w];
        }
    }
    // At least as often, not exactly: the page also carries words that were not collected, such as
    // headings and the game's name. count compares whole entries, so half a word does not pass for
    // the word.
    for (const auto& [w, times] : wanted) EXPECT_GE(words.count(w), times) << w.toStdString();

    // Finds the first piece; the following entries are joined until they are as long as the whole
    // word. Text of another column between two pieces would end up in the joined string and make
    // it differ.
    const auto start = std::find_if(words.begin(), words.end(),
                                    [](const QString& w) { return w.startsWith(QString::fromUtf8("Überlänge")); });
    ASSERT_NE(start, words.end()) << "the long word is missing";
    QString pieces;
    auto end = start;
    while (end != words.end() && pieces.size() < longWord.size()) pieces += *end++;
    EXPECT_EQ(pieces, longWord);
    // One entry alone would mean the word was not broken and so ran past its column.
    EXPECT_GT(end - start, 1) << "a word wider than its column breaks inside";
}

// 2,000 films, some with comments that wrap over several lines.
class LargeCataloguePdf : public CataloguePdf {
protected:
    // Padded to four digits, as in "Film 0007 Ä€", so that one pattern finds all titles and no
    // title is part of another.
    static QString Title(int n) { return QStringLiteral("Film %1 Ä€").arg(n, 4, 10, QLatin1Char('0')); }
    // Adds 15 bytes a turn until 240 are reached: for n = 97 the start has 13 bytes, 15 turns give
    // 238, and the 16th gives 253. The number at the start keeps the comments apart from each
    // other.
    static std::string LongComment(int n) {
        std::string comment = "Anmerkung " + std::to_string(n) + ":";
        while (comment.size() < 240) comment += Cp(" Übergrößenwort");
        return comment;
    }
    void SetUp() override {
        for (int n = 1; n <= 2000; ++n) {
            // Gives 20 of the 2,000 films a long comment: numbers 97, 194 and so on up to 1940.
            // Rows of different heights then meet the page breaks at varying places.
            const std::string comment = n % 97 == 0 ? LongComment(n) : "";
            store.FilmAdd(TFilm{Utf8ToCp1252(Title(n).toStdString()), "1", "DVD", "Drama", comment});
        }
    }
};

TEST_F(LargeCataloguePdf, EveryPageHasHeaderColumnTitlesAndItsNumber) {
    const QString pdf = writePdf();
    READ_PDF_OR_SKIP(text, pdf);
    const QStringList pages = PdfPages(text);
    // Stops the test on a mismatch, since the footers checked below name this number.
    ASSERT_EQ(pages.size(), computedPages());
    // Together with the next line this allows 34 to 99 pages, roughly 20 to 60 films a page. It
    // catches a layout that is badly off even though the PDF and the count agree.
    EXPECT_GT(pages.size(), 2000 / 60);
    EXPECT_LT(pages.size(), 2000 / 20);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("CD-Sammlung: sammlung.tsl")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Stand: 15.12.2026")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Filmname")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages.size())));
    }
    // Unlike the column titles, the heading stands at the start of the list and is not repeated on
    // the pages that continue it.
    EXPECT_EQ(text.count(QStringLiteral("Filmliste")), 1);

    // A row lost at a page break leaves fewer than 2,000 entries, and a row printed on both sides
    // of a break gets a count of 2.
    std::map<QString, int> seen;
    const QRegularExpression title(QStringLiteral("Film \\d{4} Ä€"));
    for (auto match = title.globalMatch(text); match.hasNext();) ++seen[match.next().captured()];
    ASSERT_EQ(seen.size(), 2000u);
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name.toStdString();

    // In drawing order each long comment stands whole: no page break runs through a row.
    READ_PDF_OR_SKIP(raw, pdf, {QStringLiteral("-raw")});
    // Wrapping turns spaces into line ends, so all white space is removed from both sides before
    // comparing. A header, a footer or another cell drawn between two lines of a comment would
    // still break the match.
    QString flat = raw;
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    for (int n = 97; n <= 2000; n += 97) {
        QString comment = QString::fromStdString(Cp1252ToUtf8(LongComment(n)));
        comment.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(flat.contains(comment)) << n;
    }
}

TEST_F(LargeCataloguePdf, NoRowRunsIntoTheFooter) {
    READ_PDF_OR_SKIP(boxes, writePdf(), {QStringLiteral("-bbox")});
    const QRegularExpression pageStart(QStringLiteral("<page "));
    // Captures top, bottom and text of a word. The y values of pdftotext grow downwards from the
    // top of the page, so the footer has the larger ones.
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // The piece before the first page tag is the document's head and not a page.
    const QStringList pages = boxes.split(pageStart).mid(1);
    ASSERT_FALSE(pages.isEmpty());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // Filled in step with words: the same index gives a word and its place.
        std::vector<std::pair<double, double>> spans;
        QStringList words;
        for (auto m = word.globalMatch(pages[p]); m.hasNext();) {
            const auto w = m.next();
            spans.emplace_back(w.captured(1).toDouble(), w.captured(2).toDouble());
            words << w.captured(3);
        }
        // Every word but the footer's "Seite n von m" lies above the footer.
        const qsizetype footer = words.indexOf(QStringLiteral("Seite"));
        ASSERT_GE(footer, 0);
        // The footer is read as four entries, "Seite", n, "von", m, so three more must follow the
        // first before they are accessed.
        ASSERT_LT(footer + 3, words.size());
        EXPECT_EQ(words[footer + 2], QStringLiteral("von"));
        const double footerTop = spans[static_cast<std::size_t>(footer)].first;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i >= footer && i <= footer + 3) continue;
            // Compares the bottom of the word with the top of the footer, so even a slight overlap
            // fails.
            EXPECT_LT(spans[static_cast<std::size_t>(i)].second, footerTop) << words[i].toStdString();
        }
    }
}

TEST_F(CataloguePdf, AFailedWriteKeepsTheOldFile) {
    store.FilmAdd(TFilm{"Alien", "1", "DVD", "Horror", ""});
    const std::string path = dir.file("liste.pdf");
    WriteBytes(path, "der alte Stand");
    ::chmod(dir.path().c_str(), 0555);
    // Root would pass over the folder's permissions, so the write runs in a child without root
    // rights. The folder is read-only just for this call: the rights come back before the checks,
    // so that the folder can be removed even when one fails.
    const ChildResult result = FileErrorInChild({.unprivileged = true}, [&] { WriteCataloguePdf(path, content()); });
    ::chmod(dir.path().c_str(), 0777);
    // 1 stands for a FileError whose text is in the message; 0 would mean that the write
    // succeeded.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.message.find("Datei " + path + " kann nicht erstellt werden"), std::string::npos)
        << result.message;
    EXPECT_NE(result.message.find("Zugriff verweigert"), std::string::npos) << result.message;
    EXPECT_EQ(ReadBytes(path), "der alte Stand");
    // One name alone also shows that no half-written file stayed beside the old one.
    EXPECT_EQ(dir.listing(), "liste.pdf\n");
}

// The print dialog's "print to file" replaces a file whole or not at all, like an export.
TEST_F(CataloguePdf, PrintingIntoAFileWritesTheChosenPagesOrReportsTheFile) {
    // Enough rows for at least three pages, which the range chosen below needs.
    for (int n = 0; n < 200; ++n) store.FilmAdd(TFilm{"Film " + std::to_string(n), "1", "DVD", "Horror", ""});
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(CataloguePageLayout());
    const QString printed = QString::fromStdString(dir.file("gedruckt.pdf"));
    WriteBytes(printed.toStdString(), "der alte Stand");
    printer.setOutputFileName(printed);
    printer.setFromTo(2, 3);
    PrintCatalogue(content(), printer);
    READ_PDF_OR_SKIP(text, printed);
    const QStringList pages = PdfPages(text);
    // The file has two pages, but their footers keep the numbers they have in the whole catalogue,
    // 2 and 3, rather than starting again at 1.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seite 2 von ")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 3 von ")));

    // The folder "fehlt" does not exist, so the file cannot be created, and the error has to name
    // the path that was chosen.
    const QString missing = QString::fromStdString(dir.file("fehlt/gedruckt.pdf"));
    printer.setOutputFileName(missing);
    try {
        PrintCatalogue(content(), printer);
        // Without this line a call that reports nothing would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Datei ") + missing +
                      QStringLiteral(" kann nicht erstellt werden.\nDatei oder Ordner nicht gefunden."));
    }
    EXPECT_EQ(dir.listing(), "gedruckt.pdf\n");
}

// Printing into a file never replaces the collection the catalogue was made from.
TEST_F(CataloguePdf, PrintingIntoTheCollectionItselfIsRefused) {
    store.FilmAdd(TFilm{"Alien", "1", "DVD", "Horror", ""});
    const std::string collection = dir.file("sammlung.tsl");
    WriteBytes(collection, "die Sammlung");
    // A hard link is a second name for the same file. Comparing the two paths would not show that,
    // so the refusal has to rest on the identity of the file.
    ASSERT_EQ(::link(collection.c_str(), dir.file("hart.tsl").c_str()), 0);
    CatalogueContent fromFile = content();
    // content() does not say which file the collection came from, and the refusal depends on it.
    fromFile.sourceFile = collection;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QString::fromStdString(dir.file("hart.tsl")));
    EXPECT_THROW(PrintCatalogue(fromFile, printer), FileError);
    // Read under the first name: both names share one content, so anything written through the
    // link would show here.
    EXPECT_EQ(ReadBytes(collection), "die Sammlung");
}

// Measuring page by page, as the preview does, gives the same pages as measuring all
// at once: sections, headings kept with their first rows and wrapped rows included.
TEST_F(LargeCataloguePdf, PagesMeasuredOnDemandAreThePagesMeasuredAtOnce) {
    lines.filmWunsch = {"Heat", "Ronin"};
    // A comment of 240 letters without a space, so a row that must break inside a word is measured
    // as well, after the films have filled many pages.
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", std::string(240, 'w')});
    lines.verleih = {"Tom - Alien"};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(CataloguePageLayout());
    const CataloguePages lazy(content(), writer);
    EXPECT_TRUE(lazy.hasPage(0));
    EXPECT_FALSE(lazy.counted());
    // Being asked for the first page must not measure the whole catalogue; one page beyond it is
    // allowed.
    EXPECT_LE(lazy.knownPages(), 2) << "the first page needs no more than itself measured";
    // Ends at the first index that has no page, which equals the number of pages. The upper bound
    // keeps the test from running forever should hasPage always say yes.
    int pages = 0;
    while (pages < 100000 && lazy.hasPage(pages)) ++pages;
    // Asking for the page after the last one is what brings the measuring to its end, so the count
    // is known from here on.
    EXPECT_TRUE(lazy.counted());
    EXPECT_EQ(pages, computedPages());
    EXPECT_EQ(lazy.knownPages(), pages);
    EXPECT_FALSE(lazy.hasPage(-1));
}

// A page painted before the count is known says so in its footer; once counted, the
// footer names the count.
TEST_F(LargeCataloguePdf, TheFooterSaysWhenTheCountIsNotKnownYet) {
    const std::string path = dir.file("erste.pdf");
    {
        // The inner scope destroys the painter and then the writer, which completes the PDF before
        // it is read below.
        QPdfWriter writer(QString::fromStdString(path));
        writer.setPageLayout(CataloguePageLayout());
        const CataloguePages pages(content(), writer);
        QPainter painter(&writer);
        // Must come before pageCount, which measures the rest and would put the number into this
        // footer too.
        pages.paintPage(painter, 0);
        writer.newPage();
        const int count = pages.pageCount();
        // The same first page again on a second sheet, so the two footers differ just by what was
        // known when each was painted.
        pages.paintPage(painter, 0);
        EXPECT_EQ(count, computedPages());
    }
    READ_PDF_OR_SKIP(text, QString::fromStdString(path));
    const QStringList pages = PdfPages(text);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seite 1 von … (wird noch gezählt)"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 1 von %1").arg(computedPages()))) << pages[1].toStdString();
}

// A PDF stopped part-way, as an export or as printing into a file, leaves no file and
// an old file as it was.
TEST_F(LargeCataloguePdf, AStoppedPdfLeavesNoFile) {
    const std::string fresh = dir.file("neu.pdf");
    const std::string old = dir.file("alt.pdf");
    WriteBytes(old, "der alte Stand");
    const struct {
        const char* name;
        // The callback goes on while done is below this. With 0 the first call already stops; with
        // 5 the calls for 0 to 4 go on and the one for 5 stops.
        int stopAt;
    } cases[] = {{"before the first page", 0}, {"after some pages", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reported = 0;
        int total = 0;
        const PageProgress stop = [&](int done, int all) {
            // The calls must count up from 0 without a gap. reported is captured by reference, so
            // it is set back to 0 before each further run.
            EXPECT_EQ(done, reported++);
            total = all;
            return done < c.stopAt;
        };
        EXPECT_FALSE(WriteCataloguePdf(fresh, content(), stop));
        // Holds for the case stopped at the first call too, so the full count is passed on before
        // any page is done.
        EXPECT_EQ(total, computedPages());
        reported = 0;
        EXPECT_FALSE(WriteCataloguePdf(old, content(), stop));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(QString::fromStdString(old));
        reported = 0;
        EXPECT_FALSE(PrintCatalogue(content(), printer, stop));
        // Neither the new file nor an unfinished one is left after the three stopped runs.
        EXPECT_EQ(dir.listing(), "alt.pdf\n");
        EXPECT_EQ(ReadBytes(old), "der alte Stand");
    }
}

}  // namespace
