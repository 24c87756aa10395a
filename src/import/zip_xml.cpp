/*
 * Streams XML, from a zip member or a plain file, through expat into an XmlHandler in chunks of 64
 * KiB. Both readers run the same loop: read a chunk, feed it to a Parser, report progress, until a
 * read of zero bytes ends the document or the handler sets finished. Expat's callbacks pass
 * through Guarded, which keeps exceptions back until feed can throw them on the C++ side. Expat's
 * memory is counted in thread-local variables, so a parser has to be created, fed and destroyed on
 * one thread.
 */
#include "import/zip_xml.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "data/memory_limit.h"
#include "import/import_memory.h"

namespace {

// Cannot occur in a namespace name, so it splits "namespace<sep>local" safely.
constexpr char kSeparator = '\x01';
constexpr XML_Char kNamespaceSeparator = kSeparator;

// The same text serves an archive that does not open, a missing member, a failed read and
// malformed XML.
const char* const kDamaged = "Sie ist beschädigt";

// "urn:a\x01table" gives "urn:a" and "table"; a name without the separator gives an empty
// namespace. Both views point into name, so they last no longer than expat's string.
std::pair<std::string_view, std::string_view> SplitName(const char* name) {
    const std::string_view full(name);
    const std::size_t sep = full.find(kSeparator);
    if (sep == std::string_view::npos) return {{}, full};
    return {full.substr(0, sep), full.substr(sep + 1)};
}

// Expat's memory, counted for the thread: each time what it holds has doubled, as much
// again must fit, or it is told that there is none, which ends the reading as too large.
// A document nested millions deep, or a tag of a gigabyte, is so refused before the
// kernel would kill the program for it.
constexpr std::size_t kExpatBlockHead = alignof(std::max_align_t);  // keeps the block's size
// 1 MiB: below this total a request is granted without asking FitsInMemory.
constexpr std::size_t kExpatFirstCheck = 1 << 20;
// Counts the sizes expat asked for, without the block heads.
thread_local std::size_t expatHeld = 0;
thread_local std::size_t expatNextCheck = kExpatFirstCheck;

// With 900 KiB held and the limit at 1024 KiB, a request for 200 KiB makes 1100 KiB: that total is
// checked, and the next check is due above 2200 KiB. expatHeld itself changes only in ExpatRealloc
// and ExpatFree, once the memory has really been taken or given back.
bool ExpatMayTake(std::size_t more) {
    if (expatHeld + more <= expatNextCheck) return true;
    if (!FitsInMemory(expatHeld + more)) return false;
    expatNextCheck = 2 * (expatHeld + more);
    return true;
}

std::size_t ExpatBlockSize(const unsigned char* block) {
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}

// Serves both new blocks (memory is null, old size 0) and resized ones. The size is stored in
// front and expat gets the address behind it; a head as long as the strictest alignment keeps that
// address aligned. On failure the old block and the count stay as they were, as callers of realloc
// expect.
void* ExpatRealloc(void* memory, std::size_t size) {
    unsigned char* block = memory ? static_cast<unsigned char*>(memory) - kExpatBlockHead : nullptr;
    const std::size_t old = block ? ExpatBlockSize(block) : 0;
    // Only growth is weighed: from 100 to 250 bytes it asks for 150 more, while shrinking passes
    // unasked.
    if (size > old && !ExpatMayTake(size - old)) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, kExpatBlockHead + size));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    // old is already part of expatHeld, so subtracting it first cannot wrap below zero.
    expatHeld = expatHeld - old + size;
    return grown + kExpatBlockHead;
}

void* ExpatMalloc(std::size_t size) { return ExpatRealloc(nullptr, size); }

// Accepts null, as free does. The size must be read before the block goes. The next check can only
// come down here: with 3 MiB still held and a check due at 40 MiB, it moves to 6 MiB; with nothing
// held it is back at 1 MiB.
void ExpatFree(void* memory) {
    if (!memory) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kExpatBlockHead;
    expatHeld -= ExpatBlockSize(block);
    std::free(block);
    // Weighed again from the next doubling of what is held now.
    expatNextCheck = std::min(expatNextCheck, std::max(kExpatFirstCheck, 2 * expatHeld));
}

const XML_Memory_Handling_Suite kExpatMemory = {&ExpatMalloc, &ExpatRealloc, &ExpatFree};

// Expat is C: an exception must not pass through it, so the callbacks keep the first
// one and stop the parser, and it is thrown again once expat has returned.
class Parser {
public:
    // Keeps a reference to the handler, which must outlive the parser. Giving expat a separator
    // switches on its namespace handling, and the names then arrive in the form SplitName takes
    // apart.
    explicit Parser(XmlHandler& handler)
        : handler_(handler), parser_(XML_ParserCreate_MM(nullptr, &kExpatMemory, &kNamespaceSeparator)) {
        if (!parser_) throw ImportError(kTooLargeForMemory);
        // Expat hands this address back to each callback, so the object must stay where it is;
        // hence no copying.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Parser::Start, &Parser::End);
        XML_SetCharacterDataHandler(parser_, &Parser::Text);
        // Entities declared in the document could expand without bound; no file of
        // ours needs any, so their mere declaration ends the reading.
        XML_SetEntityDeclHandler(parser_, &Parser::EntityDeclared);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Parser() { XML_ParserFree(parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // False once the handler has all it needs.
    bool feed(const char* bytes, std::size_t size, bool last) {
        // A chunk has at most 65536 bytes, so the cast to int loses nothing. An empty call with
        // last set is what makes expat report a document that breaks off. A stopped parser returns
        // an error status too, so the reasons for stopping are looked at before the status:
        // otherwise a handler that had merely finished would be reported as a damaged file.
        const XML_Status status = XML_Parse(parser_, bytes, static_cast<int>(size), last ? XML_TRUE : XML_FALSE);
        if (failure_) std::rethrow_exception(failure_);
        if (refused_) throw ImportError(kDamaged);
        if (handler_.finished) return false;
        if (status != XML_STATUS_OK) {
            throw ImportError(XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY ? kTooLargeForMemory : kDamaged);
        }
        return true;
    }

private:
    template <typename Body>
    static void Guarded(void* self, Body body) {
        auto* parser = static_cast<Parser*>(self);
        // Expat may still deliver a callback after it was told to stop; such late calls must not
        // reach the handler.
        if (parser->failure_ || parser->handler_.finished) return;
        try {
            body(*parser);
        } catch (...) {
            parser->failure_ = std::current_exception();
        }
        if (parser->failure_ || parser->handler_.finished) XML_StopParser(parser->parser_, XML_FALSE);
    }
    static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
        Guarded(self, [&](Parser& p) {
            const auto [ns, local] = SplitName(name);
            p.handler_.start(ns, local, attributes);
        });
    }
    static void XMLCALL End(void* self, const XML_Char* name) {
        Guarded(self, [&](Parser& p) {
            const auto [ns, local] = SplitName(name);
            p.handler_.end(ns, local);
        });
    }
    static void XMLCALL Text(void* self, const XML_Char* text, int length) {
        // Expat may split one run of text over several calls, and the text has no terminating
        // null, so length is needed.
        Guarded(self, [&](Parser& p) { p.handler_.text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    static void XMLCALL EntityDeclared(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                       const XML_Char*, const XML_Char*, const XML_Char*) {
        // Nothing here can throw, so it does without Guarded; feed turns the flag into an
        // ImportError.
        auto* parser = static_cast<Parser*>(self);
        parser->refused_ = true;
        XML_StopParser(parser->parser_, XML_FALSE);
    }

    XmlHandler& handler_;
    XML_Parser parser_;
    std::exception_ptr failure_;
    bool refused_ = false;
};

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

// Walks the name and value pairs up to the closing null; the first match wins. An empty ns accepts
// the attribute in whatever namespace it is. The result points into expat's memory and is valid
// only during the start callback, so a handler that needs it later must copy it.
const char* XmlAttribute(const char** attributes, std::string_view name, std::string_view ns) {
    for (; *attributes; attributes += 2) {
        const auto [attributeNs, local] = SplitName(attributes[0]);
        if (local == name && (ns.empty() || attributeNs == ns)) return attributes[1];
    }
    return nullptr;
}

ZipArchive::ZipArchive(const std::string& path) {
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip_) throw ImportError(kDamaged);
}

// Closes the archive without writing anything back.
ZipArchive::~ZipArchive() { zip_discard(zip_); }

bool ZipArchive::has(const std::string& member) const { return zip_name_locate(zip_, member.c_str(), 0) >= 0; }

std::size_t ZipArchive::size(const std::string& member) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Also 0 when libzip finds the member but cannot state its size.
    if (zip_stat(zip_, member.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return 0;
    return static_cast<std::size_t>(stat.size);
}

void ZipArchive::parse(const std::string& member, XmlHandler& handler, const ImportProgress& progress, std::size_t done,
                       std::size_t total) {
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(zip_, member.c_str(), 0), &zip_fclose);
    if (!file) throw ImportError(kDamaged);
    // A caller reading several members passes its running done and a common total; without a total
    // the member's own size serves.
    if (total == 0) total = size(member);
    Parser parser(handler);
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer.get(), kChunk);
        if (read < 0) throw ImportError(kDamaged);  // also a wrong checksum at the end
        if (!parser.feed(buffer.get(), static_cast<std::size_t>(read), read == 0)) return;
        if (read == 0) return;
        done += static_cast<std::size_t>(read);
        // The total never falls below done: if 65536 bytes were announced and 70000 have come,
        // 70000 of 70000 is reported.
        ReportProgress(progress, done, std::max(done, total));
    }
}

void ParseXmlFile(const std::string& path, XmlHandler& handler, const ImportProgress& progress) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw ImportError("Sie kann nicht gelesen werden");
    std::fseek(file.get(), 0, SEEK_END);
    // The length serves the progress alone; if ftell fails with -1, done stands in for the total
    // and reading goes on.
    const long total = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    Parser parser(handler);
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::size_t done = 0;
    for (;;) {
        const std::size_t read = std::fread(buffer.get(), 1, kChunk, file.get());
        // A count of zero means either the end or an error; without this test a failed read would
        // pass for the end of the document.
        if (read == 0 && std::ferror(file.get())) throw ImportError("Sie kann nicht gelesen werden");
        if (!parser.feed(buffer.get(), read, read == 0)) return;
        if (read == 0) return;
        done += read;
        ReportProgress(progress, done, std::max(done, total < 0 ? std::size_t{0} : static_cast<std::size_t>(total)));
    }
}
