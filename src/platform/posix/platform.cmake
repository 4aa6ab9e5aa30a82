# Linux libraries of the OS layer: the Secret Service (libsecret) keeps the key that
# seals the stored password, libsodium seals it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILLBOX_LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(QUILLBOX_SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(quillbox_platform PRIVATE PkgConfig::QUILLBOX_LIBSECRET PkgConfig::QUILLBOX_SODIUM)

# libcanberra plays the new-mail sound (a file, or the sound theme's event).
pkg_check_modules(QUILLBOX_CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_link_libraries(quillbox_platform PRIVATE PkgConfig::QUILLBOX_CANBERRA)

# The encrypted connection (TLS) is OpenSSL's.
find_package(OpenSSL 3.0 REQUIRED)
target_link_libraries(quillbox_platform PRIVATE OpenSSL::SSL OpenSSL::Crypto)
