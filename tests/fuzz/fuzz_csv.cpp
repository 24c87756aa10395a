// Any bytes through the CSV reader: it takes them or refuses them with CsvError, every
// record it takes has a name, and the records written out as CSV read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "export/csv.h"

namespace {

template <typename Record>
void Check(std::string_view bytes) {
    CsvImport<Record> import;
    try {
        import = ReadCsvRecords<Record>(bytes);
    } catch (const CsvError&) {
        return;
    }
    TDatBas store;
    for (const Record& record : import.records) {
        if (record.Name.empty() || record.Name.isPlaceholder()) std::abort();
        store.records<Record>().add(record);
    }
    const ExportLines csv = CsvLines<Record>(store);
    const CsvImport<Record> again = ReadCsvRecords<Record>(csv.text());
    if (again.records != import.records || !again.skipped.empty() || !again.changed.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check<TFilm>(bytes);
    Check<TSpiel>(bytes);
    return 0;
}
