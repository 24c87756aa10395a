#include "import/import_source.h"

#include <algorithm>
#include <new>

#include "data/file_error.h"
#include "data/readable_file.h"
#include "import/import_memory.h"
#include "import/workbook_reader.h"

namespace {

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

// Told by the file's name (.ods, .xlsx, .xls, .tc), else by its first bytes; text
// for anything else.
SourceKind KindOfFile(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == "ods" || extension == "xlsx" || extension == "xls") return SourceKind::Workbook;
    if (extension == "tc") return SourceKind::Tellico;
    if (IsOrdinaryFile(path) && (LooksLikeZip(path) || LooksLikeOle(path))) return SourceKind::Workbook;
    return SourceKind::Text;
}

ImportSource FromText(TextTable text) {
    ImportSource source;
    source.kind = SourceKind::Text;
    source.table = std::move(text.table);
    source.separator = text.separator;
    source.charset = text.charset;
    source.windows1252Lines = std::move(text.windows1252Lines);
    source.windows1252LineCount = text.windows1252LineCount;
    source.oddLastByte = text.oddLastByte;
    return source;
}

ImportSource Read(const std::string& path, const SourceChoice& choice, const ImportProgress& progress) {
    switch (KindOfFile(path)) {
        case SourceKind::Workbook: {
            ImportSource source;
            source.kind = SourceKind::Workbook;
            source.sheets = WorkbookSheets(path);
            source.table = ReadWorkbookSheet(path, choice.sheet, progress);
            return source;
        }
        case SourceKind::Tellico: {
            TellicoCatalogue catalogue = ReadTellico(path, progress);
            ImportSource source;
            source.kind = SourceKind::Tellico;
            source.table = std::move(catalogue.table);
            source.games = catalogue.games;
            source.namedColumns = true;
            source.loanDates = std::move(catalogue.loanDates);
            return source;
        }
        case SourceKind::Text:
            break;
    }
    return FromText(ReadTextFile(path, choice.text, progress));
}

}  // namespace

std::optional<ImportSource> ReadImportSource(const std::string& path, const SourceChoice& choice,
                                             const ImportProgress& progress) {
    try {
        return Read(path, choice, progress);
    } catch (const ImportCancelled&) {
        return std::nullopt;
    } catch (const ImportError& e) {
        ThrowFileError(FileAction::Import, path, e.what());
    } catch (const std::bad_alloc&) {
        ThrowFileError(FileAction::Import, path, kTooLargeForMemory);
    }
}
