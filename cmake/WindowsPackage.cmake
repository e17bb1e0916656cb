# The folder that runs on a Windows machine with nothing else installed, and
# the installer and the zip made from it (cpack in the build folder):
#   kodrel.exe, kodrel-gen.exe, kodrel-run.exe
#   the Qt DLLs Kodrel loads, the Windows platform plugin and style
#   qt.conf, which points Qt at the folder itself
#   translations/qtbase_ru.qm, Qt's Russian catalogue
#   the MinGW runtime DLLs that Qt's DLLs and Kodrel need
#   fpc\, Free Pascal for Windows (KODREL_WINDOWS_FPC), whose compiler F9
#   uses before any other

# Where Qt's DLLs and the compiler's runtime DLLs are: for the folder here,
# and for the tests, which run beside them.
get_target_property(kodrel_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT kodrel_qt_core)
  get_target_property(kodrel_qt_core Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(KODREL_QT_BIN "${kodrel_qt_core}" DIRECTORY)
get_filename_component(KODREL_QT_PREFIX "${KODREL_QT_BIN}" DIRECTORY)
set(KODREL_RUNTIME_DLLS "")
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE kodrel_runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${kodrel_runtime_dll}" OR NOT EXISTS "${kodrel_runtime_dll}")
      message(FATAL_ERROR "${dll} not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND KODREL_RUNTIME_DLLS ${kodrel_runtime_dll})
  endforeach()
endif()

install(FILES ${KODREL_QT_BIN}/Qt6Core.dll ${KODREL_QT_BIN}/Qt6Gui.dll ${KODREL_QT_BIN}/Qt6Widgets.dll
        DESTINATION .)
install(FILES ${KODREL_QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
install(FILES ${KODREL_QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/qt.conf DESTINATION .)

# Qt's Russian catalogue: the same file on every system; the build machine's.
find_file(KODREL_QTBASE_RU qtbase_ru.qm
  PATHS ${KODREL_QT_PREFIX}/translations /usr/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KODREL_QTBASE_RU)
  message(FATAL_ERROR "qtbase_ru.qm not found (Debian: qt6-translations-l10n)")
endif()
install(FILES ${KODREL_QTBASE_RU} DESTINATION translations)

# The compiler's runtime: MinGW's DLLs from the compiler that built it all,
# or Visual C++'s redistributable ones.
if(MINGW)
  install(FILES ${KODREL_RUNTIME_DLLS} DESTINATION .)
else()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  include(InstallRequiredSystemLibraries)
endif()

# Free Pascal for Windows, laid out as an installation of it is (bin\<target>,
# units\<target>, msg), as tools/windows-fpc makes it: carried whole in fpc\.
set(KODREL_WINDOWS_FPC "" CACHE PATH
    "Free Pascal for Windows laid out as an installation (tools/windows-fpc makes one), carried in the packages' fpc folder")
if(KODREL_WINDOWS_FPC)
  if(NOT EXISTS "${KODREL_WINDOWS_FPC}/bin/x86_64-win64/ppcx64.exe")
    message(FATAL_ERROR "KODREL_WINDOWS_FPC: no bin/x86_64-win64/ppcx64.exe in ${KODREL_WINDOWS_FPC}")
  endif()
  install(DIRECTORY "${KODREL_WINDOWS_FPC}/" DESTINATION fpc PATTERN kodrel-fpc-complete EXCLUDE)
elseif("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "KODREL_WINDOWS_FPC is needed under CI: the packages carry Free Pascal")
else()
  message(STATUS "KODREL_WINDOWS_FPC not set: the packages carry no Free Pascal")
endif()

# The installer's licence page: Kodrel's licence as debian/copyright states
# it, and beside it Free Pascal's README with its licences and source.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/copyright kodrel_copyright_lines ENCODING UTF-8)
set(KODREL_COPYRIGHT "")
set(KODREL_LICENSE_NAME "")
set(KODREL_LICENSE_TEXT "")
set(kodrel_stanza "")
foreach(line IN LISTS kodrel_copyright_lines)
  if(line MATCHES "^Files: (.*)$")
    set(kodrel_stanza "${CMAKE_MATCH_1}")
  elseif(NOT kodrel_stanza STREQUAL "*")
    continue()
  elseif(line MATCHES "^Copyright: (.*)$")
    set(KODREL_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^License: (.*)$")
    set(KODREL_LICENSE_NAME "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ \\.$")
    string(APPEND KODREL_LICENSE_TEXT "\n")
  elseif(line MATCHES "^ (.*)$" AND NOT KODREL_LICENSE_NAME STREQUAL "")
    string(APPEND KODREL_LICENSE_TEXT "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(KODREL_COPYRIGHT STREQUAL "" OR KODREL_LICENSE_TEXT STREQUAL "")
  message(FATAL_ERROR "debian/copyright: no Copyright or License text for Files: *")
endif()
set(KODREL_FPC_LICENSE "")
if(KODREL_WINDOWS_FPC AND EXISTS "${KODREL_WINDOWS_FPC}/README.txt")
  # Without its byte-order mark, which the licence file has at its start.
  file(READ "${KODREL_WINDOWS_FPC}/README.txt" kodrel_fpc_readme_start LIMIT 3 HEX)
  set(kodrel_fpc_readme_offset 0)
  if(kodrel_fpc_readme_start STREQUAL "efbbbf")
    set(kodrel_fpc_readme_offset 3)
  endif()
  file(READ "${KODREL_WINDOWS_FPC}/README.txt" KODREL_FPC_LICENSE OFFSET ${kodrel_fpc_readme_offset})
  string(REPLACE "\r" "" KODREL_FPC_LICENSE "${KODREL_FPC_LICENSE}")
  string(PREPEND KODREL_FPC_LICENSE "\n======================================================================\n"
         "In the folder fpc:\n\n")
endif()
# Windows' line ends, in the template's lines and in the texts put into them.
string(REPLACE "\n" "\r\n" KODREL_LICENSE_TEXT "${KODREL_LICENSE_TEXT}")
string(REPLACE "\n" "\r\n" KODREL_FPC_LICENSE "${KODREL_FPC_LICENSE}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/InstallerLicence.txt.in ${PROJECT_BINARY_DIR}/Licence.txt
               @ONLY NEWLINE_STYLE CRLF)

set(CPACK_PACKAGE_NAME "Kodrel")
set(CPACK_PACKAGE_VENDOR "Kodrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes Pascal programs that work on a one-dimensional array")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kodrel")
set(CPACK_PACKAGE_FILE_NAME "Kodrel-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_EXECUTABLES "kodrel;Kodrel")
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# A 64-bit installer: NSIS makes a 32-bit one unless told otherwise.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "kodrel.exe")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/ui/icons/kodrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/ui/icons/kodrel.ico")
set(CPACK_NSIS_DISPLAY_NAME "Kodrel ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Kodrel")
set(CPACK_NSIS_URL_INFO_ABOUT "${KODREL_WEB_ADDRESS}")
# The installer in Russian, from this project's own NSIS template
# (cmake/NSIS.template.in), with Kodrel's pictures, the licences, a desktop
# shortcut to choose and "Запустить Kodrel" at the end.
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/Licence.txt)
set(CPACK_PACKAGE_ICON "${PROJECT_SOURCE_DIR}/ui/icons/installer-header.bmp")
set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP "${PROJECT_SOURCE_DIR}/ui/icons/installer-welcome.bmp")
set(CPACK_NSIS_MUI_UNWELCOMEFINISHPAGE_BITMAP "${PROJECT_SOURCE_DIR}/ui/icons/installer-welcome.bmp")
set(CPACK_CREATE_DESKTOP_LINKS kodrel)
include(CPack)
