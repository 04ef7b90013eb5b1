// The maker of VEXA, as the About box, the information boxes and the news ticker name it, and the
// addresses of its news list, versions list and newest program on its web server (each can be set
// in the profile, section "Settings": "News URL", "Versions URL", "Download URL"). The host is a
// reserved example name that no server answers: the news and versions lists are fetched only from
// an address the user set.
#pragma once

constexpr const char* kMakerName = "Ostrix";
constexpr const char* kMakerWebAddress = "https://www.ostrix.example/vexa";
constexpr const char* kMakerSupportMail = "support@ostrix.example";
constexpr const char* kMakerNewsAddress = "https://www.ostrix.example/vexa/news.txt";
constexpr const char* kMakerVersionsAddress = "https://www.ostrix.example/vexa/versions.txt";
constexpr const char* kMakerDownloadAddress = "https://www.ostrix.example/vexa/VEXA.zip";
