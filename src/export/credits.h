#pragma once

#include <string>

// The names and addresses that the exports and the info window credit, and the
// film-information site of the film lookup: values of our choice, kept in this one
// place. All texts are UTF-8.
struct Credits {
    std::string makerName;
    std::string makerFirstName;
    std::string makerMail;
    std::string makerHomePage;  // with scheme
    std::string ideaName;
    std::string ideaFirstName;
    std::string ideaMail;
    std::string developmentTool;
    std::string difHomePage;  // the page the DIF exports credit
    std::string filmSiteName;
    std::string filmSiteAddress;       // scheme and host
    std::string filmSiteSessionToken;  // 32 lowercase hexadecimal digits
};

const Credits& TessarinCredits();

// An address without its scheme prefix ("https://a.b/c" gives "a.b/c").
std::string WithoutScheme(const std::string& address);
