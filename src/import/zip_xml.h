#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "import/import_error.h"

// Reading XML members of zip files (.ods, .xlsx, .tc) piece by piece, so that neither
// a member nor a document tree is ever held whole.

// What a streamed document tells, element by element. Names are split into their
// namespace and local name; an attribute list is expat's: name, value, ..., null.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view ns, std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view ns, std::string_view name) = 0;
    virtual void text(std::string_view utf8) = 0;
    // Set when the rest of the document is not needed.
    bool finished = false;
};

// The value of the attribute with this local name (and namespace, where given), or
// null when the element has none.
const char* XmlAttribute(const char** attributes, std::string_view name, std::string_view ns = {});

// An open zip archive; throws ImportError when the file is no zip or a damaged one.
class ZipArchive {
public:
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const std::string& member) const;
    // The member's size unpacked, 0 when it is missing.
    std::size_t size(const std::string& member) const;

    // Streams the member through handler; progress counts its unpacked bytes from
    // done on, of total. Throws ImportError when it is missing, damaged or no XML.
    void parse(const std::string& member, XmlHandler& handler, const ImportProgress& progress = {},
               std::size_t done = 0, std::size_t total = 0);

private:
    struct zip* zip_ = nullptr;
};

// The same for a plain XML file.
void ParseXmlFile(const std::string& path, XmlHandler& handler, const ImportProgress& progress = {});
