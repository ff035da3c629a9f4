; A real installer calling the library the way installer authors do: cdecl exports through the
; System plugin, a caller-owned buffer, the length variable, the 1359 answer before Initialize.
; Exit status 0 when every answer was right, otherwise the number of the first wrong step.
Unicode false
Name "kmx installer test"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
!include LogicLib.nsh

!macro Expect step want got
  FileWrite $9 "step ${step}: ${got}$\r$\n"
  ${If} ${got} != ${want}
    FileClose $9
    SetErrorLevel ${step}
    Quit
  ${EndIf}
!macroend

Section
  InitPluginsDir
  FileOpen $9 "${RESULT}" w
  File /oname=$PLUGINSDIR\qzinst.dll "${DLL}"
  StrCpy $8 "$PLUGINSDIR\qzinst.dll"

  System::Call '"$8"::VerifyPrinterConnectedKmx(m "<PORTNAME>USB001</PORTNAME>") i .r0 ?c'
  !insertmacro Expect 10 1359 $0
  System::Call '"$8"::Initialize() i .r0 ?c'
  !insertmacro Expect 11 0 $0

  System::Alloc 256
  Pop $5
  System::Call '"$8"::GetScannerHostInfoKmx(p r5, i 256, *i 0 r2) i .r0 ?c'
  !insertmacro Expect 12 0 $0
  System::Call "*$5(&t256 .r6)"
  StrCpy $7 $6 8
  !insertmacro Expect 13 "<PcName>" $7
  StrLen $3 $6
  IntOp $3 $3 + 1
  !insertmacro Expect 14 $3 $2
  ; Too small: 122 and the size needed, the same length as before.
  System::Call '"$8"::GetScannerHostInfoKmx(p r5, i 4, *i 0 r4) i .r0 ?c'
  !insertmacro Expect 15 122 $0
  !insertmacro Expect 16 $2 $4
  System::Free $5

  System::Call '"$8"::SetScannerHostInfoKmx(p 0) i .r0 ?c'
  !insertmacro Expect 17 87 $0
  System::Call '"$8"::Uninitialize() i .r0 ?c'
  !insertmacro Expect 18 0 $0
  System::Call '"$8"::GetScannerHostInfoKmx(p 0, i 0, p 0) i .r0 ?c'
  !insertmacro Expect 19 1359 $0

  FileClose $9
  SetErrorLevel 0
SectionEnd
