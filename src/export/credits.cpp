/*
 * Provides the one shared set of credit values and a helper that shortens an address for display.
 */
#include "export/credits.h"

const Credits& TessarinCredits() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Credits credits{
        .makerName = "Tessarin-Team",
        .makerFirstName = "Tessarin-Team",
        .makerMail = "tessarin@example.org",
        .makerHomePage = "https://tessarin.example.org",
        .ideaName = "Tessarin-Team",
        .ideaFirstName = "Tessarin-Team",
        .ideaMail = "ideen@tessarin.example.org",
        .developmentTool = "C++ und Qt 6",
        .difHomePage = "https://tessarin.example.org/sammlung",
        .filmSiteName = "Filmdatenbank",
        .filmSiteAddress = "https://www.filmdatenbank.example",
        .filmSiteSessionToken = "00000000000000000000000000000000",
    };
    return credits;
}

std::string WithoutScheme(const std::string& address) {
    const auto scheme = address.find("://");
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}
