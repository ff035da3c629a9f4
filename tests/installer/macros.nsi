; Every macro of the kit's Kmx.nsh, and so every function of the plugin, against the real library,
; the simulated client library and the test doubles that run_kit_test.sh registers: codes,
; outputs, the library that cannot be written (a negative code and the error flag) and then can,
; the error flag an author set left as it was, and the caller's registers kept. Built as a Unicode
; installer, and with -DANSI as an ANSI one: both must answer alike. Each step writes
; "step N: value" to ${RESULT}; the exit status is 0 when every answer was right, otherwise the
; number of the first wrong step. What only the registry, the spooler or a double's record can
; show, the script checks afterwards. LIBRARY is the library's file name in $PLUGINSDIR;
; LONG_SCENARIO a simulator scenario of scanners with long answers.
!ifdef ANSI
  Unicode false
!endif
Name "kmx include test"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent

!include "LogicLib.nsh"
!include "${KIT}\Kmx.nsh"

Var result
Var code
Var out
Var text

!macro Expect step want got
  FileWrite $result `step ${step}: ${got}$\r$\n`
  ${If} `${got}` S!= `${want}`
    FileWrite $result `step ${step}: wanted ${want}$\r$\n`
    FileClose $result
    SetErrorLevel ${step}
    Quit
  ${EndIf}
!macroend

; Every register holds a value of its own, so that a macro that forgets one shows.
!macro MarkRegisters
  StrCpy $0 m0
  StrCpy $1 m1
  StrCpy $2 m2
  StrCpy $3 m3
  StrCpy $4 m4
  StrCpy $5 m5
  StrCpy $6 m6
  StrCpy $7 m7
  StrCpy $8 m8
  StrCpy $9 m9
  StrCpy $R0 mR0
  StrCpy $R1 mR1
  StrCpy $R2 mR2
  StrCpy $R3 mR3
  StrCpy $R4 mR4
  StrCpy $R5 mR5
  StrCpy $R6 mR6
  StrCpy $R7 mR7
  StrCpy $R8 mR8
  StrCpy $R9 mR9
!macroend

; VAR = 1 when the error flag is set (and clears it), else 0.
!macro ErrorFlag VAR
  StrCpy ${VAR} 0
  IfErrors 0 +2
    StrCpy ${VAR} 1
!macroend

; Writes "code N: <KmxCodeText N>" to the result.
!macro CodeText number var
  !insertmacro KmxCodeText ${number} ${var}
  FileWrite $result `code ${number}: ${var}$\r$\n`
!macroend

; CALL leaves ANSWERS entries on the stack and takes nothing else: pushed under it, the sentinel
; is what the Pop after them gives.
!macro ExpectStackKept step call answers
  Push kmx-sentinel
  ${call}
  ${For} $R0 1 ${answers}
    Pop $text
  ${Next}
  Pop $text
  !insertmacro Expect ${step} kmx-sentinel $text
!macroend

!macro ExpectRegisters step
  StrCpy $text "$0 $1 $2 $3 $4 $5 $6 $7 $8 $9 $R0 $R1 $R2 $R3 $R4 $R5 $R6 $R7 $R8 $R9"
  !insertmacro Expect ${step} "m0 m1 m2 m3 m4 m5 m6 m7 m8 m9 mR0 mR1 mR2 mR3 mR4 mR5 mR6 mR7 mR8 mR9" $text
!macroend

Section
  !insertmacro KmxClientLibrary "${CLIENT}"
  FileOpen $result "${RESULT}" w
  ; The network provider double lies in the system folder, where the library takes mpr.dll from;
  ; loaded here by that path first, to show that this installer gets the double there.
  System::Call "kernel32::LoadLibraryA(m '${MPR}') p .r0"
  ${If} $0 = 0
    !insertmacro Expect 1 "mpr double loaded" "mpr double not loaded"
  ${EndIf}

  ; The library cannot be written where the plugin puts it (a folder of its name is there; the
  ; plugin makes its file only as a new one, 80): a negative code, the error flag, no output,
  ; nothing loaded. Once it can, the next call loads it.
  CreateDirectory "$PLUGINSDIR\${LIBRARY}"
  ClearErrors
  !insertmacro GetINAInfoKmx "NET_192.0.2.10" $code $out
  !insertmacro ErrorFlag $text
  !insertmacro Expect 10 "-80 1 " "$code $text $out"
  !insertmacro CodeText -80 $out
  RMDir "$PLUGINSDIR\${LIBRARY}"
  ; A file planted under the library's name is not the plugin's: neither taken over nor removed.
  FileOpen $0 "$PLUGINSDIR\${LIBRARY}" w
  FileWrite $0 planted
  FileClose $0
  ClearErrors
  !insertmacro GetINAInfoKmx "NET_192.0.2.10" $code $out
  !insertmacro ErrorFlag $text
  !insertmacro Expect 11 "-80 1 " "$code $text $out"
  FileOpen $0 "$PLUGINSDIR\${LIBRARY}" r
  FileRead $0 $out
  FileClose $0
  !insertmacro Expect 12 planted $out
  Delete "$PLUGINSDIR\${LIBRARY}"

  ; The registers survive the first call (which loads the library) and a call with output, a
  ; value passed in a register; the error flag the author set stays set.
  !insertmacro MarkRegisters
  SetErrors
  !insertmacro VerifyPrinterConnectedKmx "USB001" $code
  !insertmacro ErrorFlag $text
  !insertmacro Expect 20 "0 1" "$code $text"
  !insertmacro ExpectRegisters 21
  StrCpy $R5 "NET_192.0.2.10"
  !insertmacro GetINAInfoKmx $R5 $code $out
  StrCpy $R5 mR5
  !insertmacro Expect 22 0 $code
  !insertmacro ExpectRegisters 23
  ; $0 and $1 as the answers' variables, $0 also as the tag value.
  StrCpy $0 "NET_192.0.2.10"
  !insertmacro GetINAInfoKmx $0 $0 $1
  !insertmacro Expect 24 0 $0
  !insertmacro Expect 25 "<INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>" $1

  ; Device queries; each answer fits the plugin's first buffer (4,096 bytes): one call.
  !insertmacro GetINAInfoKmx "USB001" $code $out
  !insertmacro Expect 30 0 $code
  ; A device without INA answers 0 and no text.
  !insertmacro Expect 31 "" $out
  !insertmacro GetINAInfoKmx "" $code $out
  !insertmacro Expect 32 87 $code
  !insertmacro Expect 33 "" $out
  !insertmacro GetINAInfoKmx "NET_10.9.9.9" $code $out
  !insertmacro Expect 34 1796 $code
  !insertmacro GetWirelessMedallionStateKmx "NET_192.0.2.10" $code $out
  !insertmacro Expect 35 0 $code
  !insertmacro Expect 36 "<NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>" $out
  !insertmacro GetWirelessMedallionStateKmx "" $code $out
  !insertmacro Expect 37 87 $code
  !insertmacro GetSupportedUnicodeKmx "NET_192.0.2.10" $code $out
  !insertmacro Expect 38 0 $code
  !insertmacro Expect 39 "00010002000300040005" $out
  !insertmacro GetSupportedUnicodeKmx "" $code $out
  !insertmacro Expect 40 87 $code
  !insertmacro Expect 41 "" $out
  ; Scanners of LONG_SCENARIO with 511, 512 and 4,100 support bytes: 1,022 hex characters fit an
  ; NSIS string, 1,024 do not (122 and no text); 4,100 bytes are more than the first buffer, so
  ; the plugin asks again with the size the library answered, and the text is still too long.
  System::Call "kernel32::SetEnvironmentVariableA(m 'KMX_SIM_SCENARIO', m '${LONG_SCENARIO}')"
  !insertmacro GetSupportedUnicodeKmx "NET_192.0.2.71" $code $out
  StrLen $text $out
  !insertmacro Expect 44 "0 1022" "$code $text"
  !insertmacro GetSupportedUnicodeKmx "NET_192.0.2.72" $code $out
  !insertmacro Expect 45 "122 " "$code $out"
  !insertmacro GetSupportedUnicodeKmx "NET_192.0.2.73" $code $out
  !insertmacro Expect 46 "122 " "$code $out"
  System::Call "kernel32::SetEnvironmentVariableA(m 'KMX_SIM_SCENARIO', p 0)"
  !insertmacro VerifyPrinterConnectedKmx "USB001" $code
  !insertmacro Expect 42 0 $code
  !insertmacro VerifyPrinterConnectedKmx "" $code
  !insertmacro Expect 43 87 $code

  ; The friendly name; the new one holds the System plugin's own syntax characters.
  !insertmacro GetDeviceFriendlyNameKmx "NET_192.0.2.10" $code $out
  !insertmacro Expect 50 0 $code
  !insertmacro Expect 51 "<MDNSNAME>Office</MDNSNAME>" $out
  !insertmacro SetDeviceFriendlyNameKmx "NET_192.0.2.10" `Front desk, (2nd) "floor" ?#'` $code
  !insertmacro Expect 52 0 $code
  !insertmacro GetDeviceFriendlyNameKmx "NET_192.0.2.10" $code $out
  !insertmacro Expect 53 0 $code
  !insertmacro Expect 54 `<MDNSNAME>Front desk, (2nd) "floor" ?#'</MDNSNAME>` $out
  !insertmacro SetDeviceFriendlyNameKmx "NET_192.0.2.10" "" $code
  !insertmacro Expect 55 87 $code

  ; The host-info record.
  !insertmacro GetScannerHostInfoKmx $code $out
  !insertmacro Expect 60 0 $code
  StrCpy $text $out 8
  !insertmacro Expect 61 "<PcName>" $text
  !insertmacro SetScannerHostInfoKmx "4f666669636500" "1234" "1252" "" $code
  !insertmacro Expect 62 0 $code
  !insertmacro GetScannerHostInfoKmx $code $out
  !insertmacro Expect 63 0 $code
  !insertmacro Expect 64 "<PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>" $out
  !insertmacro SetScannerHostInfoKmx "4b697400" "4321" "1252" "NET_192.0.2.10" $code
  !insertmacro Expect 65 0 $code
  ; An empty required tag is still written: the library, which wants the three tags present,
  ; takes the empty name.
  !insertmacro SetScannerHostInfoKmx "" "4321" "1252" "" $code
  !insertmacro Expect 66 0 $code

  ; Remote subnets: the remote device is found once its subnet is registered.
  !insertmacro GetINAInfoKmx "NET_203.0.113.40" $code $out
  !insertmacro Expect 70 1796 $code
  !insertmacro RegisterRemoteSubnetsKmx "203.0.113.0;10.20.0.0:255.255.0.0;" $code
  !insertmacro Expect 71 0 $code
  !insertmacro GetINAInfoKmx "NET_203.0.113.40" $code $out
  !insertmacro Expect 72 0 $code
  !insertmacro RegisterRemoteSubnetsKmx "" $code
  !insertmacro Expect 73 87 $code

  ; The firewall, answered by the recording double.
  !insertmacro CreateP2PExceptions $code
  !insertmacro Expect 80 0 $code
  !insertmacro AddProgramFirewallException "C:\Program Files (x86)\Kmx\kmxscan.exe" "Kmx Scan, (test)" $code
  !insertmacro Expect 81 0 $code
  !insertmacro AddProgramFirewallException "C:\Program Files (x86)\Kmx\kmxscan.exe" "" $code
  !insertmacro Expect 82 87 $code
  !insertmacro RemoveProgramFirewallException "C:\Program Files (x86)\Kmx\kmxscan.exe" $code
  !insertmacro Expect 83 0 $code
  !insertmacro RemoveProgramFirewallException "" $code
  !insertmacro Expect 84 87 $code
  !insertmacro EnableFirewallExceptionsKmx "1" "" $code
  !insertmacro Expect 85 0 $code
  !insertmacro EnableFirewallExceptionsKmx "" "" $code
  !insertmacro Expect 86 87 $code
  !insertmacro EnableFirewallExceptionsKmx "" "yes" $code
  !insertmacro Expect 87 0 $code

  ; Printer sharing, ports and port switching, against the printer the script made.
  !insertmacro SharePrinter "Kmx Kit Laser" "KitLaser" $code
  !insertmacro Expect 90 0 $code
  !insertmacro SharePrinter "Kmx Kit No Such Printer" "KitLaser" $code
  !insertmacro Expect 91 1801 $code
  !insertmacro SharePrinter "Kmx Kit Laser" "" $code
  !insertmacro Expect 92 87 $code
  !insertmacro VerifySharedPrinter "KITPC" "KitLaser" $code
  !insertmacro Expect 93 0 $code
  System::Call "kernel32::SetEnvironmentVariableA(m 'KMX_MPR_TYPE', m '1')"
  !insertmacro VerifySharedPrinter "KITPC" "KitFiles" $code
  !insertmacro Expect 94 66 $code
  System::Call "kernel32::SetEnvironmentVariableA(m 'KMX_MPR_TYPE', p 0)"
  !insertmacro VerifySharedPrinter "" "KitLaser" $code
  !insertmacro Expect 95 0 $code
  !insertmacro CreateP2PPort "kitpc" "KitLaser" $code
  !insertmacro Expect 96 0 $code
  !insertmacro CreateP2PPort "kitpc" "" $code
  !insertmacro Expect 97 87 $code
  StrCpy $text ""
  ${For} $R0 1 26
    StrCpy $text "$text0123456789"
  ${Next}
  !insertmacro CreateP2PPort "kitpc" $text $code
  !insertmacro Expect 98 206 $code
  !insertmacro AddPortKmx "" $code
  !insertmacro Expect 100 0 $code
  !insertmacro AddPortKmx "KITMON_1" $code
  !insertmacro Expect 101 0 $code
  !insertmacro SwitchAllPrintObjectPortsKmx "\\kitpc\KitLaser" "KITMON_1" "192.0.2.0" "255.255.255.0" $code
  !insertmacro Expect 102 0 $code
  !insertmacro SwitchAllPrintObjectPortsKmx "\\kitpc\KitLaser" "KITMON_1" "" "" $code
  !insertmacro Expect 103 1168 $code
  !insertmacro SwitchAllPrintObjectPortsKmx "" "KITMON_1" "" "" $code
  !insertmacro Expect 104 87 $code

  ; The library was written under its own name beside the plugin and is loaded from there.
  System::Call "kernel32::GetModuleHandle(t '$PLUGINSDIR\${LIBRARY}') p .r0"
  ${If} $0 = 0
    !insertmacro Expect 110 "loaded from $PLUGINSDIR\${LIBRARY}" "not loaded from there"
  ${EndIf}
  ; The client library missing is the export's own answer: the error flag stays as the author
  ; left it, set or clear.
  Rename "$PLUGINSDIR\${CLIENT_NAME}" "$PLUGINSDIR\moved.dll"
  SetErrors
  !insertmacro VerifyPrinterConnectedKmx "NET_192.0.2.10" $code
  !insertmacro ErrorFlag $text
  !insertmacro Expect 134 "${KMX_ERROR_CLIENT_LIBRARY_MISSING} 1" "$code $text"
  ClearErrors
  !insertmacro VerifyPrinterConnectedKmx "NET_192.0.2.10" $code
  !insertmacro ErrorFlag $text
  !insertmacro Expect 135 "${KMX_ERROR_CLIENT_LIBRARY_MISSING} 0" "$code $text"
  Rename "$PLUGINSDIR\moved.dll" "$PLUGINSDIR\${CLIENT_NAME}"
  ; A parameter text that fills a whole NSIS string (NSIS_MAX_STRLEN - 1 characters) may have
  ; been cut: refused, nothing done, even though this one is whole and valid (a subnet, then a
  ; tag the library ignores). One character less is taken.
  ; "<RemoteSubnets>10.99.0.0;</RemoteSubnets><KmxFiller>" and "</KmxFiller>": 64 characters.
  IntOp $R1 ${NSIS_MAX_STRLEN} - 65
  StrCpy $R2 ""
  ${Do}
    StrCpy $R2 "$R20123456789"
    StrLen $R0 $R2
  ${LoopUntil} $R0 >= $R1
  StrCpy $R2 $R2 $R1
  StrCpy $text "<RemoteSubnets>10.99.0.0;</RemoteSubnets><KmxFiller>$R2</KmxFiller>"
  StrLen $R0 $text
  IntOp $R0 $R0 + 1
  !insertmacro Expect 136 ${NSIS_MAX_STRLEN} $R0
  Kmx::RegisterRemoteSubnetsKmx $text
  Pop $code
  !insertmacro Expect 137 ${KMX_ERROR_INVALID_PARAMETER} $code
  StrCpy $R2 $R2 -1
  Kmx::RegisterRemoteSubnetsKmx "<RemoteSubnets>10.98.0.0;</RemoteSubnets><KmxFiller>$R2</KmxFiller>"
  Pop $code
  !insertmacro Expect 138 0 $code
  ; A plugin function with nothing on the stack gets no parameters: the library's answer to none.
  Kmx::SharePrinter
  Pop $code
  !insertmacro Expect 139 ${KMX_ERROR_INVALID_PARAMETER} $code

  ; What each kind of function takes off the stack and leaves on it: with a sentinel under the
  ; call and the documented answers popped, the sentinel is next.
  !insertmacro ExpectStackKept 150 `Kmx::CreateP2PExceptions` 1
  !insertmacro ExpectStackKept 151 `Kmx::GetScannerHostInfoKmx` 2
  !insertmacro ExpectStackKept 152 `Kmx::VerifyPrinterConnectedKmx "<PORTNAME>USB001</PORTNAME>"` 1
  !insertmacro ExpectStackKept 153 `Kmx::GetINAInfoKmx "<PORTNAME>NET_192.0.2.10</PORTNAME>"` 2
  !insertmacro ExpectStackKept 154 `Kmx::CodeText 87` 1

  ; Codes as text: named ones with their number and name, others with Windows' text in the
  ; installer's own width; the registers and the error flag as they were. A text that is not a
  ; number is refused with the error flag, never read as 0.
  !insertmacro MarkRegisters
  SetErrors
  ; (Every named code's whole text: the kit test's installer of the table of codes.)
  !insertmacro KmxCodeText 1359 $out
  !insertmacro ErrorFlag $code
  StrCpy $out $out 31
  !insertmacro Expect 140 "1359 KMX_ERROR_NOT_INITIALIZED: 1" "$out $code"
  !insertmacro ExpectRegisters 141
  StrCpy $1 50
  !insertmacro KmxCodeText $1 $1
  StrCpy $1 $1 3
  !insertmacro Expect 142 "50 " $1
  ; Windows' own text for 2, as FormatMessage gives it in the installer's width, without its line
  ; break.
  System::Call "kernel32::FormatMessage(i 0x1200, p 0, i 2, i 1033, t .r0, i ${NSIS_MAX_STRLEN}, p 0) i .r1"
  IntOp $1 $1 - 2
  StrCpy $0 $0 $1
  !insertmacro KmxCodeText 2 $out
  !insertmacro Expect 143 "2: $0" $out
  !insertmacro KmxCodeText -2 $out
  !insertmacro Expect 144 "-2: the library could not be used: $0" $out
  ClearErrors
  !insertmacro KmxCodeText "12x" $out
  !insertmacro ErrorFlag $code
  !insertmacro Expect 145 "12x: not a code 1" "$out $code"
  ClearErrors
  !insertmacro KmxCodeText "" $out
  !insertmacro ErrorFlag $code
  !insertmacro Expect 146 ": not a code 1" "$out $code"
  ; The texts of the codes the kit names, for the script to compare across the two widths.
  !insertmacro CodeText 0 $out
  !insertmacro CodeText 87 $out
  !insertmacro CodeText 1113 $out
  !insertmacro CodeText 1801 $out
  !insertmacro CodeText -126 $out

  FileClose $result
  SetErrorLevel 0
SectionEnd
