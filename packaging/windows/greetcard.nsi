; The Windows installer: both programs under Program Files, a Start menu
; entry, an uninstaller, and the entry in the list of installed programs.
; Built by packaging/windows/CMakeLists.txt:
;   makensis -DVERSION=V -DSTAGE=FOLDER -DOUTFILE=SETUP.EXE greetcard.nsi
; STAGE holds exactly the files installed; the uninstaller removes those
; and nothing else (the cards saved in C:\wimgx are the user's).
; A 64-bit installer for 64-bit programs: it needs no 32-bit subsystem, and
; it sees the 64-bit registry and Program Files as the programs do.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\greetcard"
!define SHORTCUT "$SMPROGRAMS\greetcard.lnk"

Name "greetcard ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\greetcard"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; For every user of the machine: the Start menu entry goes in the common one.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "greetcard"
  SetOutPath "$INSTDIR"
  File "${STAGE}\greetcard.exe"
  File "${STAGE}\greetcard-cli.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\greetcard.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "greetcard"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\greetcard.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\greetcard.exe"
  Delete "$INSTDIR\greetcard-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: a file the user put there stays, with its folder.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
