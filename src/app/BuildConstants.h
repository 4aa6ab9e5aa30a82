#pragma once
// Constants of the build, set as CMake cache settings (QUILLBOX_HOME_PAGE_URL,
// QUILLBOX_SOURCE_ARCHIVE_URL, QUILLBOX_NOTICE); the values below stand when a build
// sets none.

#ifndef QUILLBOX_HOME_PAGE_URL
#define QUILLBOX_HOME_PAGE_URL "https://quillbox.example"
#endif
#ifndef QUILLBOX_SOURCE_ARCHIVE_URL
#define QUILLBOX_SOURCE_ARCHIVE_URL QUILLBOX_HOME_PAGE_URL "/quillbox-2.3-src.zip"
#endif
#ifndef QUILLBOX_NOTICE
#define QUILLBOX_NOTICE "© 2026 Ferrowind"
#endif

constexpr const char* HOME_PAGE_URL = QUILLBOX_HOME_PAGE_URL;
constexpr const char* SOURCE_ARCHIVE_URL = QUILLBOX_SOURCE_ARCHIVE_URL;
constexpr const char* NOTICE_LINE = QUILLBOX_NOTICE;
