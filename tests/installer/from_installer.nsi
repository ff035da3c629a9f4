; A real installer calling the library the way installer authors do: cdecl exports through the
; System plugin, a caller-owned buffer, the length variable, the 1359 answer before Initialize.
; The library and its client library are unpacked side by side into $PLUGINSDIR; NSIS restricts
; the DLL search, so the library must find its client library there by itself.
; Exit status 0 when every answer was right, otherwise the number of the first wrong step.
Unicode false
Name "kmx installer test"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
!include LogicLib.nsh

!macro Expect step want got
  FileWrite $9 "step ${step}: ${got}$\r$\n"
  ${If} "${got}" != "${want}"
    FileClose $9
    SetErrorLevel ${step}
    Quit
  ${EndIf}
!macroend

Section
  InitPluginsDir
  FileOpen $9 "${RESULT}" w
  File /oname=$PLUGINSDIR\qzinst.dll "${DLL}"
  File /oname=$PLUGINSDIR\qzindvcm.dll "${CLIENT}"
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

  ; The device exports, against the simulated client library's demo devices.
  System::Alloc 256
  Pop $5
  System::Call '"$8"::GetINAInfoKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME>", p r5, i 256, *i 0 r2) i .r0 ?c'
  !insertmacro Expect 20 0 $0
  System::Call "*$5(&t256 .r6)"
  !insertmacro Expect 21 "<INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>" $6
  !insertmacro Expect 22 59 $2
  System::Call '"$8"::GetDeviceFriendlyNameKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME>", p r5, i 256, *i 0 r2) i .r0 ?c'
  !insertmacro Expect 23 0 $0
  System::Call "*$5(&t256 .r6)"
  !insertmacro Expect 24 "<MDNSNAME>Office</MDNSNAME>" $6
  System::Call '"$8"::SetDeviceFriendlyNameKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Front desk</MDNSNAME>") i .r0 ?c'
  !insertmacro Expect 25 0 $0
  System::Call '"$8"::GetDeviceFriendlyNameKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME>", p r5, i 256, *i 0 r2) i .r0 ?c'
  System::Call "*$5(&t256 .r6)"
  !insertmacro Expect 26 "<MDNSNAME>Front desk</MDNSNAME>" $6
  System::Call '"$8"::VerifyPrinterConnectedKmx(m "<PORTNAME>USB001</PORTNAME>") i .r0 ?c'
  !insertmacro Expect 27 0 $0
  System::Call '"$8"::GetWirelessMedallionStateKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME>", p r5, i 256, *i 0 r2) i .r0 ?c'
  !insertmacro Expect 28 0 $0
  System::Call "*$5(&t256 .r6)"
  !insertmacro Expect 29 "<NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>" $6
  System::Call '"$8"::GetSupportedUnicodeKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME>", p r5, i 256, *i 0 r2) i .r0 ?c'
  !insertmacro Expect 30 0 $0
  !insertmacro Expect 31 10 $2
  System::Call "*$5(&i1 .r6, &i1 .r7)"
  !insertmacro Expect 32 1 $7
  System::Call '"$8"::SetScannerHostInfoKmx(m "<PORTNAME>NET_192.0.2.10</PORTNAME><PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>") i .r0 ?c'
  !insertmacro Expect 33 0 $0
  System::Free $5
  System::Call '"$8"::Uninitialize() i .r0 ?c'
  !insertmacro Expect 18 0 $0
  System::Call '"$8"::GetScannerHostInfoKmx(p 0, i 0, p 0) i .r0 ?c'
  !insertmacro Expect 19 1359 $0

  FileClose $9
  SetErrorLevel 0
SectionEnd
