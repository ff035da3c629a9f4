; The same installer and uninstaller as a Unicode build and, with -DANSI, as an ANSI one, for the
; kit test's run under each code page: the install folder (/D=...) and the printer to share
; (/PRINTER=...) come from the command line, as Windows hands it to the installer in its width.
; The installer adds a firewall rule for $INSTDIR\scan.exe and shares the printer; the uninstaller
; removes the rule with the plugin alone. Each answer goes to ${RESULT} (install) or ${UNRESULT}
; (uninstall) as "name: code"; KmxCodeText of a system code (2) goes alone to ${TEXTRESULT}, in the
; installer's own width (UTF-16LE from a Unicode build, the code page's bytes from an ANSI one).
!ifdef ANSI
  Unicode false
!endif
Name "kmx code page test"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES\Kmx Code Page Test"
RequestExecutionLevel admin
SilentInstall silent

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${KIT}\Kmx.nsh"

Section
  FileOpen $9 "${RESULT}" w
  ${GetParameters} $R0
  ${GetOptions} $R0 "/PRINTER=" $R1
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro AddProgramFirewallException "$INSTDIR\scan.exe" "Kmx Code Page Test" $0
  FileWrite $9 "add: $0$\r$\n"
  !insertmacro SharePrinter "$R1" "KmxCodePage" $0
  FileWrite $9 "share: $0$\r$\n"
  FileClose $9
  !insertmacro KmxCodeText 2 $1
  FileOpen $9 "${TEXTRESULT}" w
  !ifdef ANSI
    FileWrite $9 "$1"
  !else
    FileWriteUTF16LE $9 "$1"
  !endif
  FileClose $9
SectionEnd

Section "Uninstall"
  FileOpen $9 "${UNRESULT}" w
  !insertmacro RemoveProgramFirewallException "$INSTDIR\scan.exe" $0
  FileWrite $9 "remove: $0$\r$\n"
  FileClose $9
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
