// Any bytes through the text import: it takes them or refuses them with ImportError,
// every record it takes has a name, and the records written out as CSV read back the
// same.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "export/csv.h"
#include "import/table_import.h"
#include "import/text_reader.h"

namespace {

template <typename Record>
ImportResult<Record> Import(std::string_view bytes) {
    const TextTable text = ReadTextTable(bytes, {});
    ImportChoice choice;
    choice.titleRow = HasTitleRow(text.table);
    choice.fields = MatchColumns(text.table, choice.titleRow, RecordImportFields<Record>());
    choice.duplicates = DuplicateRows::Take;
    return ImportRows<Record>(text.table, choice, {});
}

template <typename Record>
void Check(std::string_view bytes) {
    ImportResult<Record> import;
    try {
        import = Import<Record>(bytes);
    } catch (const ImportError&) {
        return;
    }
    TDatBas store;
    for (const Record& record : import.records) {
        if (record.Name.empty() || record.Name.isPlaceholder()) std::abort();
        if constexpr (std::is_same_v<Record, TFilm>) {
            store.FilmAdd(record);
        } else {
            store.SpielAdd(record);
        }
    }
    if (store.records<Record>().all().empty()) return;
    const ImportResult<Record> again = Import<Record>(CsvLines<Record>(store).text());
    if (again.records != import.records || !again.skipped.empty() || !again.changed.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check<TFilm>(bytes);
    Check<TSpiel>(bytes);
    return 0;
}
