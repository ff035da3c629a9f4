; A plugin whose library fails to start (its Initialize answers other than 0), called twice: each
; call answers KMX_LIBRARY_INIT_FAILED with the error flag set and leaves no library in
; $PLUGINSDIR. PLUGINS holds the altered plugin's flavour folders; LIBRARY is the library's file
; name. Built as a Unicode installer, and with -DANSI as an ANSI one. Writes one line per call to
; ${RESULT}: "call N: CODE ERRORFLAG kept|gone".
!ifdef ANSI
  Unicode false
!endif
Name "kmx library that fails to start"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
!addplugindir /x86-unicode "${PLUGINS}\x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}\x86-ansi"
!include "LogicLib.nsh"

Section
  FileOpen $9 "${RESULT}" w
  ${For} $R0 1 2
    ClearErrors
    Kmx::VerifyPrinterConnectedKmx "<PORTNAME>USB001</PORTNAME>"
    Pop $0
    StrCpy $1 0
    IfErrors 0 +2
      StrCpy $1 1
    StrCpy $2 gone
    IfFileExists "$PLUGINSDIR\${LIBRARY}" 0 +2
      StrCpy $2 kept
    FileWrite $9 "call $R0: $0 $1 $2$\r$\n"
  ${Next}
  FileClose $9
SectionEnd
