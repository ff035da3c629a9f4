; Kmx.nsh: one macro per export of the Kmx install-support library, for ANSI NSIS installers.
;
;   Unicode false
;   !define KMX_CLIENT_FILE "path\to\nvkmdvcm.dll"   ; the product's client library (build time)
;   !include "Kmx.nsh"
;   ...
;   !insertmacro KmxExtractLibraries                  ; both into $PLUGINSDIR, side by side
;   !insertmacro Initialize $0
;   !insertmacro GetINAInfoKmx "NET_192.0.2.10" $0 $1
;   ; $0 = 0, $1 = <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>
;   !insertmacro KmxCodeText $0 $2                    ; $2 = "0 KMX_OK: the call succeeded"
;   !insertmacro Uninitialize $0
;
; Tag values come first, then the variable that receives the return code (a Win32 error number,
; 0 = success), then, for the exports that answer text, the variable that receives it. The macros
; write the tagged text `<TAG>value</TAG>` themselves, values exactly as given (nothing is escaped
; or trimmed). A required tag is always written, also when its value is empty (the library then
; answers 87 where it must not be empty); an optional tag (marked ? below) is left out when its
; value is empty.
;
; Every macro keeps $0-$9 and $R0-$R9 as they were, apart from the variables it is given for its
; answers; any variable may be passed, $0 and $1 included, also as a tag value.
;
; The library itself missing, or unusable, is not an export's answer. When the macro cannot load
; the library or find the export in it, it sets the NSIS error flag (${If} ${Errors}) and the code
; is negative: minus the Windows error of loading or binding (${KMX_LIBRARY_NOT_FOUND} -126,
; ${KMX_LIBRARY_EXPORT_MISSING} -127, ${KMX_LIBRARY_BAD_IMAGE} -193, ${KMX_LIBRARY_INIT_FAILED}
; -1114, ...). Otherwise the macro clears the error flag and the code is the export's own answer,
; never negative. Uninitialize with the library not loaded has nothing to end: it answers 0.
;
; Codes every macro that reached its export can answer besides those listed with it:
;   1359  Initialize has not been called (or Uninitialize was)
;   8     the library ran out of memory
; Every code has a name below (${KMX_ERROR_NOT_INITIALIZED} and so on), and KmxCodeText turns a
; code into one line of text for DetailPrint or MessageBox.
; Text answers are empty unless the code is 0. NSIS strings hold at most ${NSIS_MAX_STRLEN} - 1
; characters: longer text is cut there, and GetSupportedUnicodeKmx shows at most half as many bytes.
;
; Options, defined before the include:
;   KMX_DLL          the library's path at run time (default $PLUGINSDIR\nvkminst.dll)
;   KMX_BUFFER_SIZE  the first output buffer's size in bytes (default 1024); an answer that does
;                    not fit is asked for once more with the size the library names
;   KMX_LIBRARY_FILE the library at build time, for KmxExtractLibraries (default: the kit's
;                    Plugins\x86-ansi\nvkminst.dll, found from this file's own folder)
;   KMX_CLIENT_FILE  the product's device-communication client library at build time, for
;                    KmxExtractLibraries (no default: the kit's simulator is never shipped unasked)

!ifndef KMX_NSH_INCLUDED
!define KMX_NSH_INCLUDED

!if ${NSIS_CHAR_SIZE} > 1
  !error "Kmx.nsh: the library takes and answers 8-bit text; build with 'Unicode false'"
!endif

!include LogicLib.nsh

!ifndef KMX_DLL
  !define KMX_DLL "$PLUGINSDIR\nvkminst.dll"
!endif
!ifndef KMX_BUFFER_SIZE
  !define KMX_BUFFER_SIZE 1024
!endif
!define /ifndef KMX_LIBRARY_FILE "${__FILEDIR__}/../Plugins/x86-ansi/nvkminst.dll"

; ---- The codes, by name ----
; ${KMX_OK}, ${KMX_ERROR_...} and ${KMX_LIBRARY_...}, made from the library's table of codes: in
; KmxCodes.nsh beside this file (or, in the repository, in an include folder of the build).
!if /FileExists "${__FILEDIR__}/KmxCodes.nsh"
  !include "${__FILEDIR__}/KmxCodes.nsh"
!else
  !include "KmxCodes.nsh"
!endif

; ---- Internal helpers (names starting with _Kmx are not part of the include's interface) ----
;
; The macros bind the export themselves (GetModuleHandle, else LoadLibrary, then GetProcAddress)
; and call it by address with System::Call "::ADDRESS(...) ?c", rather than through
; System::Call "DLL::EXPORT": the System plugin reads a DLL path inside the call text as call
; syntax, so a "(", ")", "?" or "#" in $TEMP would break every call, and a failed load would leave
; the text "error" where a number belongs. The library stays loaded from the first call (its
; initialised flag lives in it) until Uninitialize unloads it.

; Opens a macro's private stretch: every register saved on the System plugin's own stack. Values
; the macro was given were pushed on the NSIS stack before, in the caller's registers.
!macro _KmxBegin
  System::Store "s"
  StrCpy $0 ""
!macroend

; Pops a tag value and appends <KEY>value</KEY> to the tagged text in $0.
!macro _KmxTag KEY
  Pop $1
  StrCpy $0 "$0<${KEY}>$1</${KEY}>"
!macroend

; The same for an optional tag: nothing is appended when the value is empty.
!macro _KmxOptionalTag KEY
  Pop $1
  ${If} $1 != ""
    StrCpy $0 "$0<${KEY}>$1</${KEY}>"
  ${EndIf}
!macroend

; $R9 = the export's address and $R8 = 0, or $R9 = 0 and $R8 = minus the Windows error saying why
; not (the library could not be loaded, or lacks the export), with $R5 = 1. $R6 = the library's
; module handle (0 when it is not loaded). LOAD 0: a library not loaded yet is left unloaded, and
; $R8 = 0, $R9 = 0.
!macro _KmxBind EXPORT LOAD
  StrCpy $R7 "${KMX_DLL}"
  StrCpy $R5 0
  StrCpy $R8 0
  StrCpy $R9 0
  System::Call "kernel32::GetModuleHandleA(m R7) p .R6"
  !if ${LOAD} == 1
    ${If} $R6 = 0
      System::Call "kernel32::LoadLibraryA(m R7) p .R6 ?e"
      Pop $R8
      ${If} $R6 = 0
      ${AndIf} $R8 = 0
        StrCpy $R8 126
      ${EndIf}
    ${EndIf}
  !endif
  ${If} $R6 <> 0
    StrCpy $R8 0
    System::Call "kernel32::GetProcAddress(p R6, m '${EXPORT}') p .R9"
    ${If} $R9 = 0
      StrCpy $R8 127
    ${EndIf}
  ${EndIf}
  ${If} $R8 <> 0
    IntOp $R8 0 - $R8
    StrCpy $R5 1
  ${EndIf}
!macroend

; Closes the private stretch: the code in $R8 (and, with an output, the text in $4) go on the NSIS
; stack, the error flag says whether the library was bound ($R5), every register gets its saved
; value back, and the caller's macro pops the answers.
!macro _KmxEnd WITH_OUTPUT
  !if ${WITH_OUTPUT} == 1
    Push $4
  !endif
  Push $R8
  ClearErrors
  ${If} $R5 = 1
    SetErrors
  ${EndIf}
  System::Store "l"
!macroend

; int EXPORT(void). UNINITIALIZE 1: a library not loaded is not loaded for the call (there is no
; session to end: the answer is 0), and a loaded one is unloaded after it.
!macro _KmxCallNone EXPORT UNINITIALIZE
  !insertmacro _KmxBegin
  !if ${UNINITIALIZE} == 1
    !insertmacro _KmxBind ${EXPORT} 0
  !else
    !insertmacro _KmxBind ${EXPORT} 1
  !endif
  ${If} $R9 <> 0
    System::Call "::$R9() i .R8 ?c"
  ${EndIf}
  !if ${UNINITIALIZE} == 1
    ${If} $R6 <> 0
      System::Call "kernel32::FreeLibrary(p R6)"
    ${EndIf}
  !endif
  !insertmacro _KmxEnd 0
!macroend

; int EXPORT(const char* params), the tagged text in $0.
!macro _KmxCallParams EXPORT
  !insertmacro _KmxBind ${EXPORT} 1
  ${If} $R8 = 0
    System::Call "::$R9(m r0) i .R8 ?c"
  ${EndIf}
  !insertmacro _KmxEnd 0
!macroend

; int EXPORT([const char* params,] char* buffer, uint32 size, uint32* length), the tagged text in
; $0 when PARAMS is 1. The answer goes to $4: the text, or with HEX 1 the bytes as hex. The buffer
; is allocated here and freed before the macro ends, whatever the answer.
!macro _KmxCallBuffer EXPORT PARAMS HEX
  StrCpy $4 ""
  !insertmacro _KmxBind ${EXPORT} 1
  ${If} $R8 = 0
    StrCpy $2 ${KMX_BUFFER_SIZE}      ; the buffer's size
    StrCpy $5 0                       ; calls made
    ${Do}
      System::Alloc $2
      Pop $1
      ${If} $1 = 0
        StrCpy $R8 8                  ; ERROR_NOT_ENOUGH_MEMORY
        ${Break}
      ${EndIf}
      StrCpy $3 0                     ; *length, filled by the library
      !if ${PARAMS} == 1
        System::Call "::$R9(m r0, p r1, i r2, *i r3 r3) i .R8 ?c"
      !else
        System::Call "::$R9(p r1, i r2, *i r3 r3) i .R8 ?c"
      !endif
      IntOp $5 $5 + 1
      ${If} $R8 = 0
        !insertmacro _KmxReadOutput ${HEX}
      ${EndIf}
      System::Free $1
      ; 122: the buffer was too small and *length names the size needed; ask once more.
      ${IfNot} $R8 = 122
        ${Break}
      ${EndIf}
      ${If} $5 > 1
      ${OrIf} $3 < 1
        ${Break}
      ${EndIf}
      StrCpy $2 $3
    ${Loop}
  ${EndIf}
  !insertmacro _KmxEnd 1
!macroend

; Reads the answer out of the buffer at $1 (size $2, the library's length $3) into $4. Never reads
; past the buffer, nor more than an NSIS string holds: the System plugin copies a "&mN" member
; into a string buffer of ${NSIS_MAX_STRLEN} bytes, so a larger N would overrun it.
!macro _KmxReadOutput HEX
  StrCpy $6 $3
  ${If} $6 > $2
    StrCpy $6 $2
  ${EndIf}
  !if ${HEX} == 1
    ; Two hex digits (lower case) per byte, one after another.
    IntOp $7 ${NSIS_MAX_STRLEN} - 1
    IntOp $7 $7 / 2
    ${If} $6 > $7
      StrCpy $6 $7
    ${EndIf}
    StrCpy $7 0
    ${DoWhile} $7 < $6
      IntOp $8 $1 + $7
      System::Call "*$8(&i1 .r9)"
      IntOp $9 $9 & 0xFF
      IntFmt $9 "%02x" $9
      StrCpy $4 "$4$9"
      IntOp $7 $7 + 1
    ${Loop}
  !else
    ${If} $6 > ${NSIS_MAX_STRLEN}
      StrCpy $6 ${NSIS_MAX_STRLEN}
    ${EndIf}
    ${If} $6 > 0
      System::Call "*$1(&m$6 .r4)"
    ${EndIf}
  !endif
!macroend

; ---- Putting the libraries in place, and codes as text ----

; KmxExtractLibraries
; Unpacks the library and the product's client library side by side into $PLUGINSDIR, where the
; macros look by default (KMX_DLL): the library finds its client library in its own folder. Takes
; KMX_LIBRARY_FILE and KMX_CLIENT_FILE, both paths on the build computer.
!macro KmxExtractLibraries
  !ifndef KMX_CLIENT_FILE
    !error "Kmx.nsh: !define KMX_CLIENT_FILE as the product's client library (nvkmdvcm.dll) before KmxExtractLibraries"
  !endif
  InitPluginsDir
  File "/oname=$PLUGINSDIR\nvkminst.dll" "${KMX_LIBRARY_FILE}"
  File "/oname=$PLUGINSDIR\nvkmdvcm.dll" "${KMX_CLIENT_FILE}"
!macroend

; KmxCodeText CODE TEXT
; TEXT = one line saying what CODE means, starting with the code and its name, e.g.
; "1359 KMX_ERROR_NOT_INITIALIZED: Initialize has not been called (or Uninitialize was)". A code
; without a name here gets Windows' own text for it. Keeps the error flag as it was.
!macro KmxCodeText CODE TEXT
  Push `${CODE}`
  System::Store "s"
  Pop $0
  !insertmacro _KmxCodeMeaning
  ${If} $1 == ""
    ; Windows' own text for the number, its line break cut off.
    StrCpy $2 $0
    ${If} $2 < 0
      IntOp $2 0 - $2
      StrCpy $1 "the library could not be loaded or bound: "
    ${EndIf}
    System::Call "kernel32::FormatMessageA(i 0x1200, p 0, i r2, i 0, t .r3, i ${NSIS_MAX_STRLEN}, p 0) i .r4"
    ${If} $4 = 0
      StrCpy $3 "an error Windows has no text for"
    ${EndIf}
    ${Do}
      StrCpy $4 $3 1 -1
      ${If} $4 == "$\r"
      ${OrIf} $4 == "$\n"
      ${OrIf} $4 == " "
        StrCpy $3 $3 -1
      ${Else}
        ${Break}
      ${EndIf}
    ${Loop}
    StrCpy $1 "$0: $1$3"
  ${Else}
    StrCpy $1 "$0 $1"
  ${EndIf}
  Push $1
  System::Store "l"
  Pop ${TEXT}
!macroend

; ---- The exports, in alphabetical order ----

; Initialize CODE
; Sets the library up for the calls that follow; loads it when it is not loaded yet.
;   0 success (the library's only answer; a negative code is the macro's: no library)
!macro Initialize CODE
  !insertmacro _KmxCallNone Initialize 0
  Pop ${CODE}
!macroend

; Uninitialize CODE
; Ends the session and unloads the library, so that NSIS can delete $PLUGINSDIR when it ends. Any
; export called afterwards answers 1359 until Initialize is called again.
;   0 success, also when the library was not loaded (nothing to end)
!macro Uninitialize CODE
  !insertmacro _KmxCallNone Uninitialize 1
  Pop ${CODE}
!macroend

; AddPortKmx PORTNAME? CODE
; Tags: PORTNAME (optional: the port the product's port monitor should make).
; Asks the product's port monitor for a port, after one discovery; with PORTNAME it asks again
; every 5 seconds (ten requests at most, about 45 seconds) until the spooler lists the port.
;   0     the port is listed (or, without PORTNAME, after one request)
;   50    no port monitor of the product's model is registered (the spooler's answer to the
;         request, also without PORTNAME)
;   1796  the port is still not listed after ten requests
;   other the registry's error when the SilentAddPort flag cannot be written
!macro AddPortKmx PORTNAME CODE
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxOptionalTag PORTNAME
  !insertmacro _KmxCallParams AddPortKmx
  Pop ${CODE}
!macroend

; AddProgramFirewallException PROGRAMPATH DISPLAYNAME CODE
; Tags: PROGRAMPATH, DISPLAYNAME (both required). Lets the program through Windows Firewall.
;   0     done
;   87    a tag empty
;   50    this Windows has no firewall interfaces (before XP SP2 / Server 2003 SP1), or no
;         current profile
;   31    (Vista and later) the firewall refused a step of making the rule
;   other (before Vista) the low 16 bits of the refused step's HRESULT, e.g. 5 access denied
!macro AddProgramFirewallException PROGRAMPATH DISPLAYNAME CODE
  Push `${DISPLAYNAME}`
  Push `${PROGRAMPATH}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PROGRAMPATH
  !insertmacro _KmxTag DISPLAYNAME
  !insertmacro _KmxCallParams AddProgramFirewallException
  Pop ${CODE}
!macroend

; CreateP2PExceptions CODE
; No tags. Answers whether the firewall can be configured here; creates nothing.
;   0     it can
;   50    this Windows has no firewall interfaces, or no current profile
!macro CreateP2PExceptions CODE
  !insertmacro _KmxCallNone CreateP2PExceptions 0
  Pop ${CODE}
!macroend

; CreateP2PPort SYSTEMNAME SHARENAME CODE
; Tags: SYSTEMNAME, SHARENAME (both required). Makes the local port \\SYSTEMNAME\SHARENAME.
;   0     the local port monitor has the port (also when it had it already)
;   87    a tag empty
;   50    Windows older than 2000, or of the 9x family
;   206   the port name would have 260 characters or more
;   other the spooler's or the port monitor's error
!macro CreateP2PPort SYSTEMNAME SHARENAME CODE
  Push `${SHARENAME}`
  Push `${SYSTEMNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag SYSTEMNAME
  !insertmacro _KmxTag SHARENAME
  !insertmacro _KmxCallParams CreateP2PPort
  Pop ${CODE}
!macroend

; EnableFirewallExceptionsKmx KMXNETWORKEXCEPTION? KMXP2PEXCEPTION? CODE
; Tags: KMXNETWORKEXCEPTION, KMXP2PEXCEPTION (optional, at least one). Records whether program
; and peer-to-peer exceptions are wanted: "1" means yes, anything else no, empty leaves the
; recorded answer as it is. Does not touch the firewall.
;   0     recorded
;   87    both empty
;   other the registry's error
!macro EnableFirewallExceptionsKmx KMXNETWORKEXCEPTION KMXP2PEXCEPTION CODE
  Push `${KMXP2PEXCEPTION}`
  Push `${KMXNETWORKEXCEPTION}`
  !insertmacro _KmxBegin
  !insertmacro _KmxOptionalTag KMXNETWORKEXCEPTION
  !insertmacro _KmxOptionalTag KMXP2PEXCEPTION
  !insertmacro _KmxCallParams EnableFirewallExceptionsKmx
  Pop ${CODE}
!macroend

; GetDeviceFriendlyNameKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <MDNSNAME>name</MDNSNAME>, the device's network name.
;   0     OUTPUT holds the name
;   87    PORTNAME empty
;   1796  no device behind the port
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
;   122   the name did not fit even the buffer the library asked for
;   other the device's error
!macro GetDeviceFriendlyNameKmx PORTNAME CODE OUTPUT
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxCallBuffer GetDeviceFriendlyNameKmx 1 0
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetINAInfoKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>..</NETDEFAULTS>.
;   0     OUTPUT holds the answer (empty for a device without INA)
;   87    PORTNAME empty
;   1796  no device behind the port
;   13    the device's reply was malformed
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
;   other the device's error
!macro GetINAInfoKmx PORTNAME CODE OUTPUT
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxCallBuffer GetINAInfoKmx 1 0
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetScannerHostInfoKmx CODE OUTPUT
; No tags. OUTPUT: this computer's host-info record, <PcName>hex</PcName><CodePage>..</CodePage>
; <PinNumber>....</PinNumber> and whatever else SetScannerHostInfoKmx stored; made on first use.
;   0     OUTPUT holds the record
;   13    the stored record is not text
;   other the registry's error
!macro GetScannerHostInfoKmx CODE OUTPUT
  !insertmacro _KmxBegin
  !insertmacro _KmxCallBuffer GetScannerHostInfoKmx 0 0
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetSupportedUnicodeKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: the scanner's Unicode support bytes as hex, two lower-case
; digits per byte without separators (00010002...).
;   0     OUTPUT holds the bytes
;   87    PORTNAME empty
;   1796  no scanner behind the port
;   13    the device's reply was malformed
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
;   other the device's error
!macro GetSupportedUnicodeKmx PORTNAME CODE OUTPUT
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxCallBuffer GetSupportedUnicodeKmx 1 1
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetWirelessMedallionStateKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <NETMODE>..</NETMODE><INAREADY>..</INAREADY>
; <ACTIVELINK>..</ACTIVELINK>.
;   0     OUTPUT holds the state
;   87    PORTNAME empty
;   1796  no device behind the port
;   13    the device's reply was malformed
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
;   other the device's error
!macro GetWirelessMedallionStateKmx PORTNAME CODE OUTPUT
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxCallBuffer GetWirelessMedallionStateKmx 1 0
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; RegisterRemoteSubnetsKmx REMOTESUBNETS CODE
; Tags: RemoteSubnets (required): entries each ending in ";", "address;" or "address:mask;".
; Stores them in the network transport's search settings and runs a discovery.
;   0     stored, and the discovery ran
;   87    REMOTESUBNETS empty
;   13    the stored search settings are not text (nothing stored)
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function (the entries are stored)
;   other the registry's or the discovery's error
!macro RegisterRemoteSubnetsKmx REMOTESUBNETS CODE
  Push `${REMOTESUBNETS}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag RemoteSubnets
  !insertmacro _KmxCallParams RegisterRemoteSubnetsKmx
  Pop ${CODE}
!macroend

; RemoveProgramFirewallException PROGRAMPATH CODE
; Tags: PROGRAMPATH (required). Removes the program from the firewall's allowed programs.
;   0     done
;   87    PROGRAMPATH empty
;   50    this Windows has no firewall interfaces, or no current profile
;   14    no memory for the program path's string
;   other the low 16 bits of the refused step's HRESULT
!macro RemoveProgramFirewallException PROGRAMPATH CODE
  Push `${PROGRAMPATH}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PROGRAMPATH
  !insertmacro _KmxCallParams RemoveProgramFirewallException
  Pop ${CODE}
!macroend

; SetDeviceFriendlyNameKmx PORTNAME MDNSNAME CODE
; Tags: PORTNAME, MDNSNAME (both required). Gives the device a new network name.
;   0     done
;   87    a tag empty
;   1796  no device behind the port
;   31    no device accepted the name
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
!macro SetDeviceFriendlyNameKmx PORTNAME MDNSNAME CODE
  Push `${MDNSNAME}`
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxTag MDNSNAME
  !insertmacro _KmxCallParams SetDeviceFriendlyNameKmx
  Pop ${CODE}
!macroend

; SetScannerHostInfoKmx PCNAME PINNUMBER CODEPAGE PORTNAME? CODE
; Tags: PcName (hex of the computer name's bytes and a zero byte), PinNumber, CodePage (all
; required), PORTNAME (optional: the scanners behind that port only). Stores this computer's
; host-info record and presents it to the scanners; on failure the previous record is put back.
;   0     stored and presented (empty values included: the three tags are always written)
;   52    a scanner refused the name as a duplicate
;   31    no scanner accepted the record
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
;   other the registry's or the scanner enumeration's error
!macro SetScannerHostInfoKmx PCNAME PINNUMBER CODEPAGE PORTNAME CODE
  Push `${PORTNAME}`
  Push `${CODEPAGE}`
  Push `${PINNUMBER}`
  Push `${PCNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PcName
  !insertmacro _KmxTag PinNumber
  !insertmacro _KmxTag CodePage
  !insertmacro _KmxOptionalTag PORTNAME
  !insertmacro _KmxCallParams SetScannerHostInfoKmx
  Pop ${CODE}
!macroend

; SharePrinter PRINTOBJECTNAME SHARENAME CODE
; Tags: PRINTOBJECTNAME (the printer as the spooler names it), SHARENAME (both required).
;   0     shared
;   87    a tag empty
;   50    Windows older than 2000, or of the 9x family
;   1801  no such printer
;   other the spooler's error
!macro SharePrinter PRINTOBJECTNAME SHARENAME CODE
  Push `${SHARENAME}`
  Push `${PRINTOBJECTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PRINTOBJECTNAME
  !insertmacro _KmxTag SHARENAME
  !insertmacro _KmxCallParams SharePrinter
  Pop ${CODE}
!macroend

; SwitchAllPrintObjectPortsKmx OLDPORT NEWPORT IPADDRESS? NETMASK? CODE
; Tags: OLDPORT, NEWPORT (required), IPADDRESS, NETMASK (optional, both or neither: the subnet
; entry stored first). Moves every local printer printing to OLDPORT onto NEWPORT.
;   0     at least one printer was moved
;   87    OLDPORT or NEWPORT empty
;   1796  the spooler does not list OLDPORT, or the port monitor did not make NEWPORT
;   1168  no local printer prints to OLDPORT
;   31    no such printer could be opened, read or updated
;   13    the stored search settings are not text (no printer touched)
!macro SwitchAllPrintObjectPortsKmx OLDPORT NEWPORT IPADDRESS NETMASK CODE
  Push `${NETMASK}`
  Push `${IPADDRESS}`
  Push `${NEWPORT}`
  Push `${OLDPORT}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag OLDPORT
  !insertmacro _KmxTag NEWPORT
  !insertmacro _KmxOptionalTag IPADDRESS
  !insertmacro _KmxOptionalTag NETMASK
  !insertmacro _KmxCallParams SwitchAllPrintObjectPortsKmx
  Pop ${CODE}
!macroend

; VerifyPrinterConnectedKmx PORTNAME CODE
; Tags: PORTNAME (required). Asks whether the device behind the port is connected.
;   0     connected
;   87    PORTNAME empty
;   1796  no device behind the port
;   1167  the device is not connected
;   126, 127  the client library (nvkmdvcm.dll) cannot be loaded or lacks a function
!macro VerifyPrinterConnectedKmx PORTNAME CODE
  Push `${PORTNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag PORTNAME
  !insertmacro _KmxCallParams VerifyPrinterConnectedKmx
  Pop ${CODE}
!macroend

; VerifySharedPrinter SYSTEMNAME SHARENAME CODE
; Tags: SYSTEMNAME (without leading backslashes), SHARENAME (both required; empty values are
; asked about). Asks whether \\SYSTEMNAME\SHARENAME is a printer share.
;   0     it is
;   66    it is a share of another kind
;   234   the network's description of it needs more than 261 bytes
;   other the network provider's answer (no network: 1222)
!macro VerifySharedPrinter SYSTEMNAME SHARENAME CODE
  Push `${SHARENAME}`
  Push `${SYSTEMNAME}`
  !insertmacro _KmxBegin
  !insertmacro _KmxTag SYSTEMNAME
  !insertmacro _KmxTag SHARENAME
  !insertmacro _KmxCallParams VerifySharedPrinter
  Pop ${CODE}
!macroend

!endif ; KMX_NSH_INCLUDED
