; The per-user installer of the Windows program (NSIS 3, built on any platform):
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=quillbox.exe -DVERSION=2.3 -DICON=idle.ico
;            -DHOME_PAGE=https://... -DNOTICE="© ..." -DOUTFILE=setup.exe quillbox.nsi
; It needs no administrator rights: the program goes to %LOCALAPPDATA%\Programs\Quillbox,
; the shortcut to the user's Start menu and every registry value under HKCU.
; /S installs silently; /StartAtLogin chooses "start at login" (in silent mode too).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Quillbox"
!define PUBLISHER "Ferrowind"
; Windows names the program on its notifications after the shortcut's AppUserModelID.
!define APP_ID "Ferrowind.Quillbox"
; The main window's class and title, to close a running Quillbox before its files change.
!define MAIN_WINDOW_CLASS "#32770"
!define MAIN_WINDOW_TITLE "Quillbox 2.0"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillbox"
; The start at login: the same value the program's own setting writes, and the switch
; Task Manager keeps beside it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define RUN_VALUE "Quillbox"
!define SHORTCUT "$SMPROGRAMS\Quillbox.lnk"

!getdllversion "${PROGRAM}" PROGRAM_VERSION_

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillbox"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${PROGRAM_VERSION_1}.${PROGRAM_VERSION_2}.${PROGRAM_VERSION_3}.${PROGRAM_VERSION_4}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${NOTICE}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillbox.exe"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one for users whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString ProgramSection ${LANG_ENGLISH} "Quillbox"
LangString ProgramSection ${LANG_RUSSIAN} "Quillbox"
LangString StartAtLoginSection ${LANG_ENGLISH} "Start Quillbox at login"
LangString StartAtLoginSection ${LANG_RUSSIAN} "Запускать Quillbox при входе в систему"

; Asks every running Quillbox to end, as its tray menu's exit does, and waits up to 5 s.
!macro CLOSE_RUNNING_PROGRAM prefix
Function ${prefix}CloseRunningProgram
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_TITLE}"
    ${IfThen} $0 = 0 ${|} ${Break} ${|}
    ${IfThen} $1 >= 50 ${|} ${Break} ${|}
    ${IfThen} $1 = 0 ${|} DetailPrint "Closing the running Quillbox" ${|}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=1000
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_PROGRAM ""
!insertmacro CLOSE_RUNNING_PROGRAM "un."

; Gives the shortcut at $0 the AppUserModelID ${APP_ID}, through its property store
; (System.AppUserModel.ID, {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5) and IPersistFile.
Function SetShortcutAppId
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, \
                g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r9"
  ${If} $9 <> 0
    DetailPrint "No shell link object (error $9): the shortcut has no AppUserModelID"
    Return
  ${EndIf}
  System::Call "$1->0(g '{0000010b-0000-0000-C000-000000000046}', *p .r2) i .r9"  ; IPersistFile
  ${If} $9 = 0
    System::Call "$2->5(w r0, i 2) i .r9"  ; Load(path, STGM_READWRITE)
    ${If} $9 = 0
      System::Call "$1->0(g '{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}', *p .r3) i .r9"  ; IPropertyStore
      ${If} $9 = 0
        System::Call "*(&g16 '{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}', i 5) p .r4"
        ; PROPVARIANT: vt VT_LPWSTR (31), three reserved words, the string, and room for the rest.
        System::Call "*(&i2 31, &i2 0, &i2 0, &i2 0, w '${APP_ID}', p 0) p .r5"
        System::Call "$3->6(p r4, p r5) i .r9"  ; SetValue
        ${If} $9 = 0
          System::Call "$3->7() i .r9"  ; Commit
        ${EndIf}
        System::Free $4
        System::Free $5
        System::Call "$3->2()"
      ${EndIf}
      ${If} $9 = 0
        System::Call "$2->6(p 0, i 1) i .r9"  ; Save to the file it was loaded from
      ${EndIf}
    ${EndIf}
    System::Call "$2->2()"
  ${EndIf}
  System::Call "$1->2()"
  ${If} $9 <> 0
    DetailPrint "The shortcut's AppUserModelID was not set (error $9)"
  ${EndIf}
FunctionEnd

Section "!$(ProgramSection)" ProgramSection
  SectionIn RO
  Call CloseRunningProgram
  SetOutPath "$INSTDIR"
  File "/oname=quillbox.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\quillbox.exe" "" "$INSTDIR\quillbox.exe" 0
  StrCpy $0 "${SHORTCUT}"
  Call SetShortcutAppId

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillbox.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Off unless chosen; a later install without it leaves a start at login set up by the
; program itself alone.
Section /o "$(StartAtLoginSection)" StartAtLoginSection
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\quillbox.exe"'
  ; No switch value means enabled, whatever Task Manager was told before.
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${RUN_VALUE}"
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/StartAtLogin" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${StartAtLoginSection}
  ${EndIf}
FunctionEnd

; Removes what the installer put on the machine and the start at login of this copy. The
; user's settings (HKCU\Software\Ferrowind) and the journal stay.
Section "Uninstall"
  Call un.CloseRunningProgram
  Delete "$INSTDIR\quillbox.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder, when nothing else is installed there.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "${SHORTCUT}"
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\quillbox.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${RUN_VALUE}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
