#include "app/command_line.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/collection_file.h"
#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/file_identity.h"
#include "data/record_kind.h"
#include "export/csv.h"
#include "export/exports.h"
#include "export/workbook.h"
#include "platform/platform.h"
#include "views/catalogue_print.h"

namespace {

const QString kUsage = QStringLiteral("tessarin --export FORMAT [--filme|--spiele] SAMMLUNG.tsl ZIEL");

struct Collection {
    TDatBas store;
    CollectionLines lines;
};

// Ends the run with an exit code and a message for standard error.
struct RunFailure {
    CommandLineExit exit;
    QString message;
};

[[noreturn]] void Fail(CommandLineExit exit, const QString& message) { throw RunFailure{exit, message}; }

// A name for messages: the bytes given need not be UTF-8, the message must be.
QString Shown(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

Collection ReadCollection(const std::string& path) {
    Collection c;
    ReadCollectionFile(path, c.store, c.lines);
    return c;
}

// The menu's text and HTML exports refuse a collection without any entry.
void RefuseEmpty(bool empty, const std::string& path) {
    if (empty) {
        Fail(CommandLineExit::FileFailed,
             QStringLiteral("Keine Daten vorhanden: Die Sammlung %1 ist leer.").arg(Quoted(Shown(path))));
    }
}

// What an export reads: the collection file, the list a per-list format writes (or the
// filter narrows), and the filter's text in Windows-1252, if one is given.
struct ExportInput {
    std::string path;
    CollectionList list = CollectionList::Filme;
    std::optional<std::string> filter;
};

// Calls write with the collection as the export reads it. Unfiltered it is read as the
// export goes: however large, the export holds a block of its rows. A filter needs the
// whole list to find its entries, as the window has it.
void WithSource(const ExportInput& input, const std::function<void(const ExportSource& source)>& write) {
    if (!input.filter) {
        write(CollectionFileSource(input.path));
        return;
    }
    const Collection c = ReadCollection(input.path);
    const ListSelection selection = FilterSelection(c.store, input.list, *input.filter);
    write(SelectedSource(StoreSource(c.store, c.lines), selection));
}

// The exports written as they go: they hold a block of their text.
void WriteStreamed(const std::string& target, const std::function<void(ExportText& out)>& write) {
    ExportFile out(target);
    write(out);
    out.commit();
}

void WriteStreamed(const ExportInput& input, const std::string& target,
                   const std::function<void(ExportText& out, const ExportSource& source)>& write) {
    WithSource(input, [&](const ExportSource& source) {
        WriteStreamed(target, [&](ExportText& out) { write(out, source); });
    });
}

// A workbook holds the one list: written row by row as the source gives it.
void WriteWorkbook(const ExportInput& input, const std::string& target) {
    WithSource(input, [&](const ExportSource& source) {
        WithRecordType(input.list, [&]<typename Record> {
            const std::size_t records = source.count(RecordKind<Record>::list);
            if (records == 0) {
                Fail(CommandLineExit::FileFailed,
                     QStringLiteral("Die Sammlung %1 enthält keine %2.")
                         .arg(Quoted(Shown(input.path)), QString::fromUtf8(RecordKind<Record>::many)));
            }
            const std::string tooLong = WorkbookRowLimitText(records + 1, target);
            if (!tooLong.empty()) {
                Fail(CommandLineExit::FileFailed,
                     QString::fromStdString(tooLong).replace(QLatin1Char('\r'), QLatin1Char(' ')));
            }
            SaveRecordWorkbook<Record>(source, target);
        });
    });
}

// The catalogue, of the filter's entries where one is given.
void WritePdf(const ExportInput& input, const std::string& target) {
    const Collection c = ReadCollection(input.path);
    RefuseEmpty(CollectionIsEmpty(c.store, c.lines), input.path);
    std::optional<ListSelection> selection;
    if (input.filter) selection = FilterSelection(c.store, input.list, *input.filter);
    const QString fileName = QFileInfo(Shown(input.path)).fileName();
    const ListSelection* shown = selection ? &*selection : nullptr;
    WriteCataloguePdf(target, CatalogueContent{c.store, c.lines, fileName, QDate::currentDate(), {}, shown});
}

// One format of --export, writing the collection to target. perList formats write the
// film or the game list, as the input names it.
struct ExportFormat {
    const char* name;
    bool perList;
    const char* requiredSuffix;  // the ending the target must have, if any
    std::function<void(const ExportInput& input, const std::string& target)> write;
};

const std::vector<ExportFormat>& Formats() {
    static const std::vector<ExportFormat> formats = {
        {"txt", false, nullptr,
         [](const ExportInput& input, const std::string& target) {
             WriteStreamed(input, target, [&](ExportText& out, const ExportSource& source) {
                 RefuseEmpty(WriteTextReport(out, source) == 0, input.path);
             });
         }},
        {"html", false, nullptr,
         [](const ExportInput& input, const std::string& target) {
             WriteStreamed(input, target, [&](ExportText& out, const ExportSource& source) {
                 RefuseEmpty(WriteHtmlPage(out, source) == 0, input.path);
             });
         }},
        {"dif", true, nullptr,
         [](const ExportInput& input, const std::string& target) {
             WithRecordType(input.list, [&]<typename Record> { WriteStreamed(input, target, WriteDif<Record>); });
         }},
        {"xls", true, ".xls", WriteWorkbook},
        {"xlsx", true, ".xlsx", WriteWorkbook},
        {"csv", true, nullptr,
         [](const ExportInput& input, const std::string& target) {
             WithRecordType(input.list, [&]<typename Record> { WriteStreamed(input, target, WriteCsv<Record>); });
         }},
        {"pdf", false, nullptr, WritePdf},
    };
    return formats;
}

QString FormatNames(bool perListOnly) {
    QStringList names;
    for (const ExportFormat& format : Formats()) {
        if (format.perList || !perListOnly) names << QString::fromLatin1(format.name);
    }
    return names.join(QStringLiteral(", "));
}

QString HelpText() {
    return QStringLiteral(
               "Aufruf: tessarin [SAMMLUNG.tsl]\n"
               "        %1\n"
               "\n"
               "Ohne Optionen öffnet Tessarin das Hauptfenster, mit SAMMLUNG.tsl geladen;\n"
               "weitere Angaben danach bleiben unbeachtet. Optionen stehen am Anfang.\n"
               "\n"
               "Optionen:\n"
               "  --export FORMAT  schreibt einen Export der Sammlung nach ZIEL, ohne Fenster\n"
               "                   und ohne Bildschirm; FORMAT ist eines von: %2\n"
               "  --filme          exportiert die Filmliste (bei %3; Vorgabe)\n"
               "  --spiele         exportiert die Spieleliste (bei %3)\n"
               "  --filter TEXT    gibt von der Liste, die --filme oder --spiele nennt, nur die\n"
               "                   Einträge aus, die TEXT enthalten, wie der Filter im Fenster\n"
               "                   (bei allen Formaten)\n"
               "  -h, --help       zeigt diese Hilfe an\n"
               "  -v, --version    zeigt die Version an\n"
               "  --               beendet die Optionen: danach darf ein Dateiname mit - beginnen\n"
               "\n"
               "Rückgabewert: 0 bei Erfolg, 1 bei einem Fehler beim Lesen oder Schreiben einer Datei,\n"
               "2 bei einem falschen Aufruf.\n")
        .arg(kUsage, FormatNames(false), FormatNames(true));
}

void Print(std::FILE* stream, const QString& text) { std::fputs(text.toStdString().c_str(), stream); }

[[noreturn]] void WrongUsage(const QString& problem) {
    Fail(CommandLineExit::WrongUsage,
         problem + QStringLiteral("\nAufruf: ") + kUsage + QStringLiteral("\nMehr mit: tessarin --help"));
}

const ExportFormat& FormatNamed(const QString& name) {
    for (const ExportFormat& format : Formats()) {
        if (name.compare(QLatin1String(format.name), Qt::CaseInsensitive) == 0) return format;
    }
    WrongUsage(QStringLiteral("Unbekanntes Format „%1“; möglich sind: %2.").arg(name, FormatNames(false)));
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); });
}

// What the arguments ask for. File names keep the exact bytes given: the system
// knows a file by its bytes, which need not be valid UTF-8.
struct Request {
    bool help = false;
    bool version = false;
    bool filme = false;
    bool spiele = false;
    std::optional<std::string> format;
    std::optional<std::string> filter;  // as given, in the encoding of the command line (UTF-8)
    std::vector<std::string> files;
};

enum class Option { Export, Filme, Spiele, Filter, Help, Version };

constexpr std::pair<std::string_view, Option> kOptionNames[] = {
    {"--export", Option::Export}, {"--filme", Option::Filme}, {"--spiele", Option::Spiele},
    {"--filter", Option::Filter}, {"-h", Option::Help},       {"--help", Option::Help},
    {"-?", Option::Help},         {"-v", Option::Version},    {"--version", Option::Version},
};

// The value of an option that takes one: after "=" or as the next argument.
std::string OptionValue(int argc, char* argv[], int& i, std::size_t equals, const QString& missing) {
    const std::string_view argument = argv[i];
    if (equals != std::string_view::npos) return std::string(argument.substr(equals + 1));
    if (i + 1 < argc) return argv[++i];
    WrongUsage(missing);
}

// Options may stand anywhere up to "--", after which every argument is a file. An
// option given twice is refused: which of two formats was meant cannot be told. A
// lone "-" (elsewhere standard input) is no file here, so it counts as an unknown option.
Request ParseArguments(int argc, char* argv[]) {
    Request request;
    std::vector<Option> seen;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || !argument.starts_with('-')) {
            request.files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view name = argument.substr(0, equals);
        const auto known = std::find_if(std::begin(kOptionNames), std::end(kOptionNames),
                                        [&](const auto& entry) { return entry.first == name; });
        if (known == std::end(kOptionNames)) WrongUsage(QStringLiteral("Unbekannte Option „%1“.").arg(Shown(name)));
        const Option option = known->second;
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
            WrongUsage(QStringLiteral("Die Option „%1“ ist mehrfach angegeben.").arg(Shown(name)));
        }
        seen.push_back(option);
        if (option == Option::Export) {
            request.format = OptionValue(argc, argv, i, equals, QStringLiteral("Nach --export fehlt das FORMAT."));
            continue;
        }
        if (option == Option::Filter) {
            request.filter = OptionValue(argc, argv, i, equals, QStringLiteral("Nach --filter fehlt der TEXT."));
            if (request.filter->empty()) WrongUsage(QStringLiteral("Nach --filter fehlt der TEXT."));
            continue;
        }
        if (equals != std::string_view::npos) {
            WrongUsage(QStringLiteral("Die Option „%1“ hat keinen Wert.").arg(Shown(name)));
        }
        request.help |= option == Option::Help;
        request.version |= option == Option::Version;
        request.filme |= option == Option::Filme;
        request.spiele |= option == Option::Spiele;
    }
    return request;
}

void RunExport(const Request& request) {
    if (!request.format) {
        if (request.filme || request.spiele)
            WrongUsage(QStringLiteral("--filme und --spiele gelten nur zusammen mit --export."));
        WrongUsage(QStringLiteral("Es fehlt die Option --export FORMAT."));
    }
    const ExportFormat& format = FormatNamed(Shown(*request.format));
    if (request.filme && request.spiele) WrongUsage(QStringLiteral("Bitte nur --filme oder --spiele angeben."));
    if (request.filter && !request.filme && !request.spiele) {
        WrongUsage(QStringLiteral("--filter gilt nur zusammen mit --filme oder --spiele."));
    }
    if (!format.perList && !request.filter && (request.filme || request.spiele)) {
        WrongUsage(QStringLiteral("--filme und --spiele gelten nur für die Formate %1.").arg(FormatNames(true)));
    }
    if (request.files.size() != 2)
        WrongUsage(QStringLiteral("Bitte genau zwei Dateien angeben: SAMMLUNG.tsl und ZIEL."));
    const std::string& collectionPath = request.files[0];
    const std::string& target = request.files[1];
    if (format.requiredSuffix && !EndsWithIgnoringCase(target, format.requiredSuffix)) {
        WrongUsage(QStringLiteral("Beim Format %1 muss ZIEL auf %2 enden.")
                       .arg(QLatin1String(format.name), QLatin1String(format.requiredSuffix)));
    }
    // Whatever name leads there (a hard or symbolic link, another path): an export
    // over the collection would destroy it.
    if (IsSameFile(collectionPath, target)) {
        WrongUsage(QStringLiteral("ZIEL ist die Sammlung selbst; sie würde überschrieben."));
    }
    const std::optional<std::string> filter =
        request.filter ? std::optional(Utf8ToCp1252(*request.filter)) : std::nullopt;
    format.write({collectionPath, request.spiele ? CollectionList::Spiele : CollectionList::Filme, filter}, target);
}

}  // namespace

bool IsCommandLineRun(int argc, char* argv[]) { return argc > 1 && argv[1][0] == '-'; }

int RunCommandLine(int argc, char* argv[]) {
    try {
        const Request request = ParseArguments(argc, argv);
        if (request.help) {
            Print(stdout, HelpText());
        } else if (request.version) {
            Print(stdout, kApplicationTitle + QLatin1Char('\n'));
        } else {
            // No window system is touched; the offscreen platform still gives the PDF its fonts.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // Qt's notes on the missing desktop session are no concern of an export; the
            // run's own messages go to standard error themselves.
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg)
                    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
            });
            // Qt sees none of the arguments: a file named like one of its options stays a file.
            int appArgc = 1;
            char* appArgv[] = {argv[0], nullptr};
            const QGuiApplication app(appArgc, appArgv);
            RunExport(request);
        }
        return static_cast<int>(CommandLineExit::Done);
    } catch (const RunFailure& failure) {
        Print(stderr, QStringLiteral("tessarin: ") + failure.message + QLatin1Char('\n'));
        return static_cast<int>(failure.exit);
    } catch (const std::bad_alloc&) {
        Print(stderr, QStringLiteral("tessarin: Zu wenig Arbeitsspeicher für den Export.\n"));
        return static_cast<int>(CommandLineExit::FileFailed);
    } catch (const std::exception& e) {
        // File errors name the file and the reason; nothing was left half written.
        Print(stderr, QStringLiteral("tessarin: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return static_cast<int>(CommandLineExit::FileFailed);
    }
}
