# The folder that runs on a Windows machine with nothing else installed, and
# the installer and the zip made from it (cpack in the build folder):
#   kodrel.exe, kodrel-gen.exe, kodrel-run.exe
#   the Qt DLLs Kodrel loads, the Windows platform plugin and style
#   qt.conf, which points Qt at the folder itself
#   translations/qtbase_ru.qm, Qt's Russian catalogue
#   the MinGW runtime DLLs that Qt's DLLs and Kodrel need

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
include(CPack)
