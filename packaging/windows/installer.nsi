; The Windows installer of the Tavo CD programs: per user, without administrator rights.
; Built by scripts/package-win.sh, which passes
;   /DBIN_DIR=<folder with orvana.exe, orvset.exe and orvcd.exe>  /DVERSION=<x.y.z>
;   /DOUT_FILE=<installer to write>  /DTARGET=<x86-unicode or amd64-unicode, the programs' kind>
; Silent use: "<installer>.exe /S [/D=<folder>]" and "uninstall.exe /S".
!ifndef TARGET
  !error "TARGET is required (see scripts/package-win.sh)"
!endif
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!ifndef BIN_DIR
  !error "BIN_DIR is required (see scripts/package-win.sh)"
!endif
!ifndef VERSION
  !error "VERSION is required (see scripts/package-win.sh)"
!endif
!ifndef OUT_FILE
  !error "OUT_FILE is required (see scripts/package-win.sh)"
!endif

!define PRODUCT "Tavo CD"
; The uninstall entry's key under HKCU; also where a later installer finds the folder.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TavoCD"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Tavo CD software authors"

!include "MUI2.nsh"
!define MUI_ICON "../../assets/orvana.ico"
!define MUI_UNICON "../../assets/orvana.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvcd.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system of any other language; a Czech system gets Czech.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

Function .onInit
  ; Per user: the Start menu and the shell folders are the user's own.
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/orvcd.exe"
  File "${BIN_DIR}/orvset.exe"
  File "${BIN_DIR}/orvana.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\orvcd.exe" "" "$INSTDIR\orvana.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvana.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Our files by name only: the folder may have been chosen by the user and hold other files,
  ; and it goes only when nothing else is left in it.
  Delete "$INSTDIR\orvcd.exe"
  Delete "$INSTDIR\orvset.exe"
  Delete "$INSTDIR\orvana.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Call un.RemoveDescriptorClass
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The setup program registers the descriptor type for this user when it may not for the machine.
; That class is ours to remove only while it opens descriptors with the viewer being removed:
; one naming the CD's own viewer, or another program, stays. The browsers' entries and the CD
; location in WIN.INI stay as well: they name the CD, not this folder, and serve the CD's own
; programs too.
Function un.RemoveDescriptorClass
  ReadRegStr $0 HKCU "Software\Classes\kdxfile\Shell\open\command" ""
  Push $0
  Push "$INSTDIR\orvana.exe"
  Call un.Contains
  Pop $1
  StrCmp $1 1 0 done
  DeleteRegKey HKCU "Software\Classes\kdxfile"
  ReadRegStr $0 HKCU "Software\Classes\.kdx" ""
  StrCmp $0 "kdxfile" 0 done
  DeleteRegKey HKCU "Software\Classes\.kdx"
done:
FunctionEnd

; Pushes 1 when the text below the top of the stack contains the text on top (letter case
; ignored, as the file system ignores it), else 0.
Function un.Contains
  Exch $R1 ; needle
  Exch
  Exch $R0 ; haystack
  Push $R2
  Push $R3
  Push $R4
  StrLen $R2 $R1
  StrCpy $R3 0
  StrCmp $R1 "" no
loop:
  StrCpy $R4 $R0 $R2 $R3
  StrCmp $R4 "" no
  StrCmp $R4 $R1 yes
  IntOp $R3 $R3 + 1
  Goto loop
yes:
  StrCpy $R0 1
  Goto end
no:
  StrCpy $R0 0
end:
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
