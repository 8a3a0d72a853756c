# The Windows installation: both programs in one folder with the Qt and
# libxml2 DLLs they need, laid out as windeployqt lays them out, ready to copy
# beside Horalis or to pack into the installer (tools/build-windows).
#
#   cmake --install build --prefix C:/PuenteHoralisZelta --config Release
#
# Built natively (MSVC and vcpkg), windeployqt adds Qt's DLLs and plugins and
# CMake's runtime-dependency scan finds the other DLLs (libxml2 and what it
# needs) in the build's bin folder, where vcpkg copies them.
#
# Cross-built (MinGW-w64 on Linux) neither works: Qt 6.4's windeployqt is a
# Windows program of Qt's tools, and CMake refuses the dependency scan when
# cross-compiling. The same layout is then made from what the build knows:
#   PuenteHoralisZelta.exe, puente.exe
#   Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll     (Qt is LGPL: replaceable)
#   platforms/qwindows.dll, styles/qwindowsvistastyle.dll
#   translations/qtbase_es.qm                   (Qt's Spanish texts)
#   libxml2.dll, and MinGW's libstdc++-6.dll, libgcc_s_seh-1.dll,
#   libwinpthread-1.dll

set(puente_programs)
foreach(program PuenteHoralisZelta puente)
  if(TARGET ${program})
    list(APPEND puente_programs ${program})
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  install(TARGETS ${puente_programs} RUNTIME DESTINATION .)

  foreach(module Core Gui Widgets)
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  endforeach()
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
  endif()

  # libxml2's DLL lies in the bin folder beside the lib folder of its import
  # library.
  get_filename_component(puente_xml_lib "${LIBXML2_LIBRARY}" DIRECTORY)
  find_file(PUENTE_LIBXML2_DLL NAMES libxml2.dll PATHS "${puente_xml_lib}/../bin" NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  install(FILES ${PUENTE_LIBXML2_DLL} DESTINATION .)

  # MinGW's runtime, from the compiler's own folders.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE puente_stdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(puente_gcc_dir "${puente_stdcxx_dll}" DIRECTORY)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    string(MAKE_C_IDENTIFIER "PUENTE_RUNTIME_${dll}" var)
    find_file(${var} NAMES ${dll} PATHS "${puente_gcc_dir}" /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    install(FILES ${${var}} DESTINATION .)
  endforeach()

  # Qt's Spanish translation is the same file on every system: the host's.
  find_file(PUENTE_QT_SPANISH NAMES qtbase_es.qm
            PATHS /usr/share/qt6/translations "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}"
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(PUENTE_QT_SPANISH)
    install(FILES ${PUENTE_QT_SPANISH} DESTINATION translations)
  else()
    message(WARNING "qtbase_es.qm not found (qt6-translations-l10n): Qt's dialogs will speak English")
  endif()
  return()
endif()

install(TARGETS ${puente_programs}
  RUNTIME_DEPENDENCIES
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES ".*[Ss]ystem32/.*\\.dll$"
    DIRECTORIES "${CMAKE_BINARY_DIR}/bin" "$<TARGET_FILE_DIR:Qt6::Core>"
  RUNTIME DESTINATION .)

# Qt's own bin folder, or vcpkg's tools/Qt6/bin.
find_program(PUENTE_WINDEPLOYQT NAMES windeployqt windeployqt6
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
if(NOT PUENTE_WINDEPLOYQT)
  message(WARNING "windeployqt not found: the installation will lack Qt's DLLs and plugins")
elseif(TARGET PuenteHoralisZelta)
  install(CODE "
    execute_process(
      COMMAND \"${PUENTE_WINDEPLOYQT}\" --no-translations --no-compiler-runtime
              \"\${CMAKE_INSTALL_PREFIX}/PuenteHoralisZelta.exe\"
      COMMAND_ERROR_IS_FATAL ANY)
  ")
endif()
