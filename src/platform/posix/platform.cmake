# Linux libraries of the OS layer: the Secret Service (libsecret) keeps the key that
# seals the stored password, libsodium seals it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILLBOX_LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(QUILLBOX_SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(quillbox_platform PRIVATE PkgConfig::QUILLBOX_LIBSECRET PkgConfig::QUILLBOX_SODIUM)

# libcanberra plays the new-mail sound (a file, or the sound theme's event).
pkg_check_modules(QUILLBOX_CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_link_libraries(quillbox_platform PRIVATE PkgConfig::QUILLBOX_CANBERRA)

# The encrypted connection (TLS) is OpenSSL's. Tests and benchmarks link it with the
# library; the program loads it as the module quillbox-tls.so when a mailbox first asks
# for TLS (posix/TlsModule.h), from its own folder or from its library folder, named
# here relative to the program's. The module takes its objects from these libraries.
find_package(OpenSSL 3.0 REQUIRED)
target_link_libraries(quillbox_platform PRIVATE OpenSSL::SSL OpenSSL::Crypto)
set_target_properties(quillbox_base quillbox_text quillbox_platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
include(GNUInstallDirs)
# A folder of its own below the library folder, which no library search (ldconfig) takes in.
set(QUILLBOX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/quillbox/modules)
file(RELATIVE_PATH QUILLBOX_MODULE_FOLDER_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/quillbox/modules)
target_compile_definitions(quillbox_platform PRIVATE "QUILLBOX_VERSION=\"${PROJECT_VERSION}\""
                           "QUILLBOX_MODULE_FOLDER_FROM_PROGRAM=\"${QUILLBOX_MODULE_FOLDER_FROM_PROGRAM}\"")
# Built for what needs it: the program and the tests of the module.
add_library(quillbox-tls MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/tls-module/TlsModuleEntry.cpp)
target_link_libraries(quillbox-tls PRIVATE quillbox_platform)
target_link_options(quillbox-tls PRIVATE LINKER:--exclude-libs,ALL)
target_compile_definitions(quillbox-tls PRIVATE "QUILLBOX_VERSION=\"${PROJECT_VERSION}\"")
set_target_properties(quillbox-tls PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
