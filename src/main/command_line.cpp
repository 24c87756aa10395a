/*
 * Carries out a run without a window: one export of a collection, the help or the version.
 * IsCommandLineRun makes that choice from the raw arguments, and RunCommandLine then parses them
 * properly. For an export, RunExport checks the whole call, reads the collection into memory and
 * hands it to the write function found in the format table. Problems travel upwards as exceptions,
 * RunFailure for those found here, and RunCommandLine alone turns them into a message and an exit
 * code.
 */
#include "main/command_line.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "data/collection_file.h"
#include "data/file_error.h"
#include "export/csv.h"
#include "export/exports.h"
#include "main/hauptformular_excel.h"
#include "platform/platform.h"
#include "views/catalogue_print.h"
#include "views/string_grid.h"

namespace {

const QString kUsage = QStringLiteral("tessarin --export FORMAT [--filme|--spiele] SAMMLUNG.tsl ZIEL");

// Both parts are filled by one call of ReadCollectionFile and passed on as const, so a write
// function cannot change what was read.
struct Collection {
    TDatBas store;
    CollectionLines lines;
};

// Ends the run with an exit code and a message for standard error.
struct RunFailure {
    CommandLineExit exit;
    QString message;
};

// Throws instead of returning a code, so a check deep inside a write function ends the run without
// each caller passing a result on.
[[noreturn]] void Fail(CommandLineExit exit, const QString& message) { throw RunFailure{exit, message}; }

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// The menu's text and HTML exports refuse a collection without any entry.
void RequireEntries(const Collection& c, const QString& path) {
    // One entry of any kind is enough: a collection without films and games that still has a
    // lending or wish line is exported.
    if (c.store.FilmCount() == 0 && c.store.SpielCount() == 0 && c.lines.empty()) {
        Fail(CommandLineExit::FileFailed, QStringLiteral("Keine Daten vorhanden: Die Sammlung %1 ist leer.").arg(Quoted(path)));
    }
}

void WriteWorkbook(const Collection& c, bool films, const QString& collectionPath, const std::string& target) {
    // Only the chosen list counts. A collection with ten games and no films fails here with
    // --filme, although it is not empty.
    if ((films ? c.store.FilmCount() : c.store.SpielCount()) == 0) {
        Fail(CommandLineExit::FileFailed, (films ? QStringLiteral("Die Sammlung %1 enthält keine Filme.")
                                                 : QStringLiteral("Die Sammlung %1 enthält keine Spiele."))
                                              .arg(Quoted(collectionPath)));
    }
    GridModel grid;
    if (films) {
        FillRecordGrid(grid, c.store.films().all());
    } else {
        FillRecordGrid(grid, c.store.spiele().all());
    }
    // Asked before anything is saved; an empty text means that the rows fit. The target is passed
    // along with the row count because the two workbook formats share this function.
    const QString tooLong = WorkbookRowLimitText(grid.gridRows(), target);
    // A carriage return would send a terminal back to the start of the line and overwrite the
    // message, so each becomes a space. The copy is needed because replace changes the string in
    // place and tooLong is const.
    if (!tooLong.isEmpty()) Fail(CommandLineExit::FileFailed, QString(tooLong).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    SaveGridAsWorkbook(grid, target);
}

// One format of --export. perList formats write the film or the game list.
struct ExportFormat {
    const char* name;
    // Where this is false, RunExport refuses --filme and --spiele, and the write function ignores
    // its films argument.
    bool perList;
    // Null accepts every ending. The comparison ignores case, so "LISTE.XLS" passes for ".xls".
    const char* requiredSuffix;  // the ending the target must have, if any
    std::function<void(const Collection&, bool films, const QString& collectionPath, const std::string& target)> write;
};

// The table is built on the first call and lives until the program ends, so FormatNamed can return
// a reference into it. Its order is also the order in which the help and the error messages list
// the names.
const std::vector<ExportFormat>& Formats() {
    static const std::vector<ExportFormat> formats = {
        {"txt", false, nullptr,
         [](const Collection& c, bool, const QString& path, const std::string& target) {
             RequireEntries(c, path);
             WriteExportFile(target, TextReportLines(c.store, c.lines));
         }},
        {"html", false, nullptr,
         [](const Collection& c, bool, const QString& path, const std::string& target) {
             RequireEntries(c, path);
             WriteExportFile(target, HtmlPageLines(c.store, c.lines));
         }},
        {"dif", true, nullptr,
         [](const Collection& c, bool films, const QString&, const std::string& target) {
             // An empty list is not refused here or for csv, unlike in the workbook formats.
             WriteExportFile(target, DifLines(c.store, films));
         }},
        {"xls", true, ".xls", WriteWorkbook},
        {"xlsx", true, ".xlsx", WriteWorkbook},
        {"csv", true, nullptr,
         [](const Collection& c, bool films, const QString&, const std::string& target) {
             WriteExportFile(target, CsvLines(c.store, films));
         }},
        {"pdf", false, nullptr,
         [](const Collection& c, bool, const QString& path, const std::string& target) {
             RequireEntries(c, path);
             // The catalogue gets the bare file name without its folder, and the local date of the
             // run.
             WriteCataloguePdf(target, CatalogueContent{c.store, c.lines, QFileInfo(path).fileName(),
                                                        QDate::currentDate()});
         }},
    };
    return formats;
}

// With the present table, true gives "dif, xls, xlsx, csv" and false gives all seven names from
// "txt" to "pdf".
QString FormatNames(bool perListOnly) {
    QStringList names;
    for (const ExportFormat& format : Formats()) {
        if (format.perList || !perListOnly) names << QString::fromLatin1(format.name);
    }
    return names.join(QStringLiteral(", "));
}

QString HelpText() {
    // The three texts go into one arg call, which fills all places in a single pass; %3 occurs
    // twice and both are replaced.
    return QStringLiteral("Aufruf: tessarin [SAMMLUNG.tsl]\n"
                          "        %1\n"
                          "\n"
                          "Ohne Optionen öffnet Tessarin das Hauptfenster, mit SAMMLUNG.tsl geladen.\n"
                          "\n"
                          "Optionen:\n"
                          "  --export FORMAT  schreibt einen Export der Sammlung nach ZIEL, ohne Fenster\n"
                          "                   und ohne Bildschirm; FORMAT ist eines von: %2\n"
                          "  --filme          exportiert die Filmliste (bei %3; Vorgabe)\n"
                          "  --spiele         exportiert die Spieleliste (bei %3)\n"
                          "  -h, --help       zeigt diese Hilfe an\n"
                          "  -v, --version    zeigt die Version an\n"
                          "\n"
                          "Rückgabewert: 0 bei Erfolg, 1 bei einem Fehler beim Lesen oder Schreiben einer Datei,\n"
                          "2 bei einem falschen Aufruf.\n")
        .arg(kUsage, FormatNames(false), FormatNames(true));
}

// The text goes out as UTF-8 through fputs, not as a printf format, so a percent sign in a file
// name stays as it is.
void Print(std::FILE* stream, const QString& text) { std::fputs(text.toStdString().c_str(), stream); }

[[noreturn]] void WrongUsage(const QString& problem) {
    Fail(CommandLineExit::WrongUsage,
         problem + QStringLiteral("\nAufruf: ") + kUsage + QStringLiteral("\nMehr mit: tessarin --help"));
}

const ExportFormat& FormatNamed(const QString& name) {
    for (const ExportFormat& format : Formats()) {
        // The whole name must match, in any case: "XLSX" finds xlsx, while "xl" finds nothing.
        if (name.compare(QLatin1String(format.name), Qt::CaseInsensitive) == 0) return format;
    }
    WrongUsage(QStringLiteral("Unbekanntes Format „%1“; möglich sind: %2.").arg(name, FormatNames(false)));
}

// Compares canonical paths, so a relative path or a symbolic link to the collection is recognised
// too. Both files must exist, because canonicalFilePath is empty for a missing file and two
// missing files would look the same.
bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

Collection ReadCollection(const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    // A path that does not exist passes this check and is left to ReadCollectionFile.
    const QFileInfo info(path);
    // A folder, a pipe or a device is no collection; reading a pipe could wait forever.
    if (info.exists() && !info.isFile()) ThrowFileError(FileAction::Open, file, "Das ist keine gewöhnliche Datei");
    Collection c;
    ReadCollectionFile(file, c.store, c.lines);
    return c;
}

// Every check of the call comes before the collection is read, so a wrong call costs no reading
// and leaves the target untouched.
void RunExport(const QCommandLineParser& parser, const QCommandLineOption& exportOption,
               const QCommandLineOption& filme, const QCommandLineOption& spiele) {
    if (!parser.isSet(exportOption)) WrongUsage(QStringLiteral("--filme und --spiele gelten nur zusammen mit --export."));
    const ExportFormat& format = FormatNamed(parser.value(exportOption));
    if (parser.isSet(filme) && parser.isSet(spiele)) WrongUsage(QStringLiteral("Bitte nur --filme oder --spiele angeben."));
    if (!format.perList && (parser.isSet(filme) || parser.isSet(spiele))) {
        WrongUsage(QStringLiteral("--filme und --spiele gelten nur für die Formate %1.").arg(FormatNames(true)));
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 2) WrongUsage(QStringLiteral("Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."));
    const QString& collectionPath = paths[0];
    const QString& target = paths[1];
    if (format.requiredSuffix && !target.endsWith(QLatin1String(format.requiredSuffix), Qt::CaseInsensitive)) {
        WrongUsage(QStringLiteral("Beim Format %1 muss ZIEL auf %2 enden.")
                       .arg(QLatin1String(format.name), QLatin1String(format.requiredSuffix)));
    }
    // This has to come before the write, which would replace the collection with its own export.
    if (SameFile(collectionPath, target)) {
        WrongUsage(QStringLiteral("ZIEL ist die Sammlung selbst; sie würde überschrieben."));
    }
    const Collection collection = ReadCollection(collectionPath);
    // Films are the default: the argument is true unless --spiele was given, so --filme only
    // states what happens anyway.
    format.write(collection, !parser.isSet(spiele), collectionPath, QFile::encodeName(target).toStdString());
}

}  // namespace

bool IsCommandLineRun(int argc, char* argv[]) {
    // Keep this list in step with the options in RunCommandLine: an option added only there would
    // not start a run without a window by itself.
    static const char* const options[] = {"--export", "--filme", "--spiele", "-h", "--help", "-?", "-v", "--version"};
    for (int i = 1; i < argc; ++i) {
        for (const char* option : options) {
            if (std::strcmp(argv[i], option) == 0) return true;
        }
        // Nine characters are compared, so "--export=csv" matches and "--exports" does not.
        if (std::strncmp(argv[i], "--export=", 9) == 0) return true;
    }
    return false;
}

int RunCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption exportOption(QStringLiteral("export"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption filme(QStringLiteral("filme"));
    const QCommandLineOption spiele(QStringLiteral("spiele"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({exportOption, filme, spiele, help, version});
    try {
        // parse reports an error through its result, whereas process would print its own text and
        // end the program.
        if (!parser.parse(arguments)) {
            // Without an unknown name the failure is put down to a missing value, as --export is
            // the only option that takes one. Otherwise the first unknown name is shown with the
            // dashes that suit its length: "-x" or "--foo".
            const QStringList unknown = parser.unknownOptionNames();
            WrongUsage(unknown.isEmpty() ? QStringLiteral("Nach --export fehlt das FORMAT.")
                                         : QStringLiteral("Unbekannte Option „%1%2“.")
                                               .arg(unknown.constFirst().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                                    unknown.constFirst()));
        }
        // Help goes before version and both before an export, so "--help --export csv" only prints
        // the help.
        if (parser.isSet(help)) {
            Print(stdout, HelpText());
        } else if (parser.isSet(version)) {
            Print(stdout, kApplicationTitle + QLatin1Char('\n'));
        } else {
            RunExport(parser, exportOption, filme, spiele);
        }
        return static_cast<int>(CommandLineExit::Done);
    } catch (const RunFailure& failure) {
        Print(stderr, QStringLiteral("tessarin: ") + failure.message + QLatin1Char('\n'));
        return static_cast<int>(failure.exit);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stand before the general one
        // to give this message.
        Print(stderr, QStringLiteral("tessarin: Zu wenig Arbeitsspeicher für den Export.\n"));
        return static_cast<int>(CommandLineExit::FileFailed);
    } catch (const std::exception& e) {
        // File errors name the file and the reason; nothing was left half written.
        Print(stderr, QStringLiteral("tessarin: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        // Every other standard exception counts as a file failure, exit code 1; code 2 comes only
        // from WrongUsage.
        return static_cast<int>(CommandLineExit::FileFailed);
    }
}
