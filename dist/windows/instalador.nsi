; The Windows installer of PuenteHoralisZelta, in Spanish, made by
; tools/build-windows with Debian's makensis:
;
;   makensis -DVERSION=1.0.0 -DICON=<file.ico> -DFILES=<files.nsh>
;            -DUNFILES=<unfiles.nsh> -DOUTFILE=<installer.exe> instalador.nsi
;
; FILES and UNFILES are made by the build from the installed folder: one
; `File` per file (with its SetOutPath), and one `Delete` per file followed
; by one `RMDir` per folder, deepest first. So the uninstaller removes exactly
; what the installer put there and nothing else: Horalis.ini, Horalis's own
; files and anything the user added stay, and a folder is removed only when
; it is left empty. A PuenteHoralisZelta.exe found in the folder (Horalis's
; own converter) is set aside on install and put back on uninstall.
;
; Silent install: installer.exe /S /D=C:\Carpeta (no quotes, last parameter).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "PuenteHoralisZelta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\${PRODUCT}"
; An update offers the folder of the installed copy (Horalis's, usually), so
; that it replaces it instead of leaving a second one behind.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=3082 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=3082 "FileDescription" "Instalador de ${PRODUCT}"
VIAddVersionKey /LANG=3082 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=3082 "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Este asistente instala ${PRODUCT} ${VERSION}, el puente entre ZELTA y Horalis.$\r$\n$\r$\nHoralis arranca PuenteHoralisZelta.exe desde su propia carpeta y lee allí Horalis.ini: para usarlo desde Horalis, elija en el paso siguiente la carpeta donde está Horalis.$\r$\n$\r$\nPulse Siguiente para continuar."
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Elija la carpeta de Horalis (la que contiene Horalis.exe y Horalis.ini) para que Horalis encuentre el programa. También puede instalarlo en otra carpeta y usarlo solo desde su ventana."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\PuenteHoralisZelta.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir PuenteHoralisZelta"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} necesita Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext all
  ; Horalis's folder may already hold a PuenteHoralisZelta.exe that is not
  ; ours (the converter that came with Horalis): it is kept as
  ; PuenteHoralisZelta.exe.anterior and put back by the uninstaller. An
  ; update finds our uninstaller there and just replaces our program.
  ${If} ${FileExists} "$INSTDIR\PuenteHoralisZelta.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\Desinstalar ${PRODUCT}.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\PuenteHoralisZelta.exe.anterior"
    Rename "$INSTDIR\PuenteHoralisZelta.exe" "$INSTDIR\PuenteHoralisZelta.exe.anterior"
  ${EndIf}
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Desinstalar ${PRODUCT}.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\PuenteHoralisZelta.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Ayuda de ${PRODUCT}.lnk" "$INSTDIR\ayuda\ayuda.html"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Desinstalar ${PRODUCT}.lnk" "$INSTDIR\Desinstalar ${PRODUCT}.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PuenteHoralisZelta.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar ${PRODUCT}.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar ${PRODUCT}.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${UNFILES}"
  ${If} ${FileExists} "$INSTDIR\PuenteHoralisZelta.exe.anterior"
  ${AndIfNot} ${FileExists} "$INSTDIR\PuenteHoralisZelta.exe"
    Rename "$INSTDIR\PuenteHoralisZelta.exe.anterior" "$INSTDIR\PuenteHoralisZelta.exe"
  ${EndIf}
  Delete "$INSTDIR\Desinstalar ${PRODUCT}.exe"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Ayuda de ${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Desinstalar ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Only when nothing else is left in it (Horalis's folder never is empty).
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
SectionEnd
