# Linux libraries of the OS layer: the Secret Service, spoken over libdbus (which Qt maps
# anyway), keeps the key that seals the stored password, libsodium seals it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILLBOX_DBUS REQUIRED IMPORTED_TARGET dbus-1)
pkg_check_modules(QUILLBOX_SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(quillbox_platform PRIVATE PkgConfig::QUILLBOX_DBUS PkgConfig::QUILLBOX_SODIUM)

# What the program loads only when it uses it lies beside it in the build tree, and
# installed in folders named here relative to the program's (posix/ProgramFiles.h): the
# TLS module in a folder of its own below the library folder (which no library search,
# ldconfig, takes in), the sound player and the service program among the helper programs.
include(GNUInstallDirs)
# The folders an install makes are written by their owner alone, whatever the umask: the
# program takes no file of its own from a folder that others may write.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(QUILLBOX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/quillbox/modules)
set(QUILLBOX_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/quillbox)
target_compile_definitions(quillbox_platform PRIVATE "QUILLBOX_VERSION=\"${PROJECT_VERSION}\"")
# Where a program takes those files from is fixed when it is linked: a program that sets
# the property QUILLBOX_OWN_FILES_BESIDE (the build tree's programs) from beside itself;
# every other one only from the installed folders, named relative to the folder it is
# installed in: the helper folder for a program that sets QUILLBOX_OWN_FILES_AMONG_HELPERS
# (the installed service program), else the program folder (the installed quillbox, the
# tests).
foreach(place beside program helper)
  add_library(quillbox_own_files_${place} STATIC ${CMAKE_CURRENT_LIST_DIR}/own-files/OwnFilesPlace.cpp)
  target_include_directories(quillbox_own_files_${place} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(quillbox_own_files_${place} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
foreach(place program helper)
  set(from ${CMAKE_INSTALL_FULL_BINDIR})
  if(place STREQUAL helper)
    set(from ${CMAKE_INSTALL_FULL_LIBEXECDIR}/quillbox)
  endif()
  file(RELATIVE_PATH modules ${from} ${CMAKE_INSTALL_FULL_LIBDIR}/quillbox/modules)
  file(RELATIVE_PATH helpers ${from} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/quillbox)
  if(helpers STREQUAL "")
    set(helpers .)
  endif()
  target_compile_definitions(quillbox_own_files_${place} PRIVATE QUILLBOX_OWN_FILES_BESIDE_PROGRAM=false
    "QUILLBOX_MODULE_FOLDER_FROM_PROGRAM=\"${modules}\"" "QUILLBOX_HELPER_FOLDER_FROM_PROGRAM=\"${helpers}\"")
endforeach()
target_compile_definitions(quillbox_own_files_beside PRIVATE QUILLBOX_OWN_FILES_BESIDE_PROGRAM=true
  "QUILLBOX_MODULE_FOLDER_FROM_PROGRAM=\".\"" "QUILLBOX_HELPER_FOLDER_FROM_PROGRAM=\".\"")
target_link_libraries(quillbox_platform INTERFACE
  "$<IF:$<BOOL:$<TARGET_PROPERTY:QUILLBOX_OWN_FILES_BESIDE>>,quillbox_own_files_beside,$<IF:$<BOOL:$<TARGET_PROPERTY:QUILLBOX_OWN_FILES_AMONG_HELPERS>>,quillbox_own_files_helper,quillbox_own_files_program>>")

# The sound player: libcanberra plays the new-mail sound (a file, or the sound theme's
# event) in a process that ends with the sound.
pkg_check_modules(QUILLBOX_CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
add_executable(quillbox-play-sound EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/sound-player/main.cpp
               ${CMAKE_CURRENT_LIST_DIR}/sound-player/SoundPlayer.cpp)
target_include_directories(quillbox-play-sound PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quillbox-play-sound PRIVATE PkgConfig::QUILLBOX_CANBERRA Threads::Threads)
set_target_properties(quillbox-play-sound PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The encrypted connection (TLS) is OpenSSL's. Tests and benchmarks link it with the
# library; the program loads it as the module quillbox-tls.so when a mailbox first asks
# for TLS (posix/TlsModule.h). The module takes its objects from these libraries.
find_package(OpenSSL 3.0 REQUIRED)
target_link_libraries(quillbox_platform PRIVATE OpenSSL::SSL OpenSSL::Crypto)
set_target_properties(quillbox_base quillbox_text quillbox_platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Built for what needs it: the program and the tests of the module.
add_library(quillbox-tls MODULE EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/tls-module/TlsModuleEntry.cpp)
target_link_libraries(quillbox-tls PRIVATE quillbox_platform)
target_link_options(quillbox-tls PRIVATE LINKER:--exclude-libs,ALL)
target_compile_definitions(quillbox-tls PRIVATE "QUILLBOX_VERSION=\"${PROJECT_VERSION}\"")
set_target_properties(quillbox-tls PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
