; The installer of greetcard for 64-bit Windows: the two programs in Program
; Files, a Start menu entry for the window, an uninstaller and the entry in
; the installed programs list. makensis is given VERSION, SOURCE (the folder
; of the files to install) and OUTFILE.
; A 64-bit installer for 64-bit programs (it also runs where only 64-bit
; programs can, as under a 64-bit-only Wine).
Target amd64-unicode
!include x64.nsh

Name "greetcard ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\greetcard"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "greetcard ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\greetcard"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "greetcard"
  SetOutPath "$INSTDIR"
  File "${SOURCE}\greetcard.exe"
  File "${SOURCE}\greetcard-cli.exe"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\greetcard.lnk" "$INSTDIR\greetcard.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "greetcard"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\greetcard.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\greetcard.lnk"
  Delete "$INSTDIR\greetcard.exe"
  Delete "$INSTDIR\greetcard-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
