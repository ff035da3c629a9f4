; Kmx.nsh: code names and one thin macro per plugin function of the Kmx NSIS plugin, for Unicode
; and ANSI installers (NSIS 3.0 or later).
;
;   !addincludedir "path\to\kit\Include"
;   !include "Kmx.nsh"                                ; also finds the kit's Plugins folders
;   ...
;   !insertmacro KmxClientLibrary "path\to\@KMX_CLIENT_LIBRARY@"  ; the product's client library
;   !insertmacro GetINAInfoKmx "NET_192.0.2.10" $0 $1
;   ; $0 = 0, $1 = <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>
;   !insertmacro KmxCodeText $0 $2                    ; $2 = "0 KMX_OK: ..."
;
; The macros are a convenience: each writes the tagged parameter text from its arguments and
; calls the plugin function of the same name, which authors may as well call themselves:
;   Kmx::GetINAInfoKmx "<PORTNAME>NET_192.0.2.10</PORTNAME>"
;   Pop $0      ; the code
;   Pop $1      ; the output (the five functions that answer one)
;
; Tag values come first, then the variable that receives the return code (a Win32 error number,
; 0 = success), then, for the functions that answer text, the variable that receives it. Values
; go in exactly as given (nothing is escaped or trimmed). A required tag is always written, also
; when its value is empty (the plugin then answers 87 where it must not be empty); an optional tag
; (marked ? below) is left out when its value is empty. Every macro keeps $0-$9 and $R0-$R9 as
; they were, apart from the variables it is given for its answers; any variable may be passed,
; also as a tag value.
;
; The plugin loads the library on the first call and ends it when the installer (or uninstaller)
; ends, whichever way it ends: there is nothing to start or end. When the library cannot be used
; the code is negative and the error flag is set (minus the Windows error: ${KMX_LIBRARY_FILE_EXISTS}
; -80, ${KMX_LIBRARY_NOT_FOUND} -126, ${KMX_LIBRARY_EXPORT_MISSING} -127, ${KMX_LIBRARY_BAD_IMAGE}
; -193, ${KMX_LIBRARY_INIT_FAILED} -1114 whatever the library's start answered, ...). A function's
; own answer is never negative and leaves the error flag as it was: use ClearErrors before a call
; whose ${Errors} you test. The client library is loaded for each device call, not when the
; library starts: when it cannot be loaded or lacks a function, that call's own answer is 126 or
; 127, the error flag untouched.
;
; A Unicode installer's text is converted to the installer's ANSI code page exactly: a character
; the code page cannot hold answers 1113 (${KMX_ERROR_TEXT_NOT_IN_CODE_PAGE}) and nothing is done.
; NSIS strings hold ${NSIS_MAX_STRLEN} - 1 characters and cut longer ones: a parameter text of
; that length answers 87 and nothing is done; an output that would not fit answers 122 and no
; text.
;
; Every code has a name (KmxCodes.nsh), and KmxCodeText turns a code into one line of text. What
; each function does and every code it answers: the kit's reference, Docs/Kmx/README.md.

!ifndef KMX_NSH_INCLUDED
!define KMX_NSH_INCLUDED

; NSIS 3: the plugin folders by flavour, and plugin callbacks, which end the library's session.
!ifndef NSIS_PACKEDVERSION
  !error "Kmx.nsh needs NSIS 3.0 or later"
!endif
!if ${NSIS_PACKEDVERSION} < 0x03000000
  !error "Kmx.nsh needs NSIS 3.0 or later"
!endif

!include LogicLib.nsh

; The kit's plugin, found from this file's folder (in the kit, or beside NSIS's own Plugins).
!addplugindir /x86-unicode "${__FILEDIR__}\..\Plugins\x86-unicode"
!addplugindir /x86-ansi "${__FILEDIR__}\..\Plugins\x86-ansi"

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
; The tagged text is built on the stack: the plugin function takes it from there. Each helper
; evaluates its value first, with the caller's registers, then borrows $0 and $1 and gives them
; back.

; The text on top of the stack gets <KEY>VALUE</KEY> appended.
!macro _KmxTag KEY VALUE
  Push `${VALUE}`
  Exch $1
  Exch
  Exch $0
  StrCpy $0 "$0<${KEY}>$1</${KEY}>"
  Exch
  Pop $1
  Exch $0
!macroend

; The same for an optional tag: nothing is appended when VALUE is empty.
!macro _KmxOptionalTag KEY VALUE
  Push `${VALUE}`
  Exch $1
  Exch
  Exch $0
  StrCmp $1 "" +2
  StrCpy $0 "$0<${KEY}>$1</${KEY}>"
  Exch
  Pop $1
  Exch $0
!macroend

; ---- The client library, and codes as text ----

; KmxClientLibrary FILE
; Puts the product's device-communication client library (FILE, a path on the build computer)
; into $PLUGINSDIR as @KMX_CLIENT_LIBRARY@, beside the library the plugin writes there: the
; library loads its client library from its own folder or the system folder, nothing else. Use
; it before the first device call, in the installer and, when its uninstaller calls a device
; function, there too. The firewall, spooler and settings functions need no client library.
!macro KmxClientLibrary FILE
  InitPluginsDir
  File "/oname=$PLUGINSDIR\@KMX_CLIENT_LIBRARY@" "${FILE}"
!macroend

; KmxCodeText CODE TEXT
; TEXT = one line saying what CODE means, starting with the code and its name, e.g.
; "1359 KMX_ERROR_NOT_INITIALIZED: Initialize has not been called ...", Windows' own text for any
; other number. A CODE that is not a number sets the error flag and TEXT says so.
!macro KmxCodeText CODE TEXT
  Push `${CODE}`
  Kmx::CodeText
  Pop ${TEXT}
!macroend

; ---- The plugin functions, in alphabetical order ----

; AddPortKmx PORTNAME? CODE
; Tags: PORTNAME (optional: the port the product's port monitor should make).
; Asks the product's port monitor for a port, after one discovery; with PORTNAME it waits until
; the spooler lists the port (up to about 45 seconds).
!macro AddPortKmx PORTNAME CODE
  Push ""
  !insertmacro _KmxOptionalTag PORTNAME `${PORTNAME}`
  Kmx::AddPortKmx
  Pop ${CODE}
!macroend

; AddProgramFirewallException PROGRAMPATH DISPLAYNAME CODE
; Tags: PROGRAMPATH, DISPLAYNAME (both required). Lets the program through Windows Firewall.
!macro AddProgramFirewallException PROGRAMPATH DISPLAYNAME CODE
  Push ""
  !insertmacro _KmxTag PROGRAMPATH `${PROGRAMPATH}`
  !insertmacro _KmxTag DISPLAYNAME `${DISPLAYNAME}`
  Kmx::AddProgramFirewallException
  Pop ${CODE}
!macroend

; CreateP2PExceptions CODE
; No tags. Answers whether the firewall can be configured here; creates nothing.
!macro CreateP2PExceptions CODE
  Kmx::CreateP2PExceptions
  Pop ${CODE}
!macroend

; CreateP2PPort SYSTEMNAME SHARENAME CODE
; Tags: SYSTEMNAME, SHARENAME (both required). Makes the local port \\SYSTEMNAME\SHARENAME.
!macro CreateP2PPort SYSTEMNAME SHARENAME CODE
  Push ""
  !insertmacro _KmxTag SYSTEMNAME `${SYSTEMNAME}`
  !insertmacro _KmxTag SHARENAME `${SHARENAME}`
  Kmx::CreateP2PPort
  Pop ${CODE}
!macroend

; EnableFirewallExceptionsKmx KMXNETWORKEXCEPTION? KMXP2PEXCEPTION? CODE
; Tags: KMXNETWORKEXCEPTION, KMXP2PEXCEPTION (optional, at least one). Records whether program
; and peer-to-peer exceptions are wanted: "1" means yes, anything else no, empty leaves the
; recorded answer as it is. Does not touch the firewall.
!macro EnableFirewallExceptionsKmx KMXNETWORKEXCEPTION KMXP2PEXCEPTION CODE
  Push ""
  !insertmacro _KmxOptionalTag KMXNETWORKEXCEPTION `${KMXNETWORKEXCEPTION}`
  !insertmacro _KmxOptionalTag KMXP2PEXCEPTION `${KMXP2PEXCEPTION}`
  Kmx::EnableFirewallExceptionsKmx
  Pop ${CODE}
!macroend

; GetDeviceFriendlyNameKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <MDNSNAME>name</MDNSNAME>, the device's network name.
!macro GetDeviceFriendlyNameKmx PORTNAME CODE OUTPUT
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  Kmx::GetDeviceFriendlyNameKmx
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetINAInfoKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>..</NETDEFAULTS>.
!macro GetINAInfoKmx PORTNAME CODE OUTPUT
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  Kmx::GetINAInfoKmx
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetScannerHostInfoKmx CODE OUTPUT
; No tags. OUTPUT: this computer's host-info record, <PcName>hex</PcName><CodePage>..</CodePage>
; <PinNumber>....</PinNumber> and whatever else SetScannerHostInfoKmx stored; made on first use.
!macro GetScannerHostInfoKmx CODE OUTPUT
  Kmx::GetScannerHostInfoKmx
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetSupportedUnicodeKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: the scanner's Unicode support bytes as hex, two lower-case
; digits per byte without separators (00010002...).
!macro GetSupportedUnicodeKmx PORTNAME CODE OUTPUT
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  Kmx::GetSupportedUnicodeKmx
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; GetWirelessMedallionStateKmx PORTNAME CODE OUTPUT
; Tags: PORTNAME (required). OUTPUT: <NETMODE>..</NETMODE><INAREADY>..</INAREADY>
; <ACTIVELINK>..</ACTIVELINK>.
!macro GetWirelessMedallionStateKmx PORTNAME CODE OUTPUT
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  Kmx::GetWirelessMedallionStateKmx
  Pop ${CODE}
  Pop ${OUTPUT}
!macroend

; RegisterRemoteSubnetsKmx REMOTESUBNETS CODE
; Tags: RemoteSubnets (required): entries each ending in ";", "address;" or "address:mask;".
; Stores them in the network transport's search settings and runs a discovery.
!macro RegisterRemoteSubnetsKmx REMOTESUBNETS CODE
  Push ""
  !insertmacro _KmxTag RemoteSubnets `${REMOTESUBNETS}`
  Kmx::RegisterRemoteSubnetsKmx
  Pop ${CODE}
!macroend

; RemoveProgramFirewallException PROGRAMPATH CODE
; Tags: PROGRAMPATH (required). Removes the program from the firewall's allowed programs.
!macro RemoveProgramFirewallException PROGRAMPATH CODE
  Push ""
  !insertmacro _KmxTag PROGRAMPATH `${PROGRAMPATH}`
  Kmx::RemoveProgramFirewallException
  Pop ${CODE}
!macroend

; SetDeviceFriendlyNameKmx PORTNAME MDNSNAME CODE
; Tags: PORTNAME, MDNSNAME (both required). Gives the device a new network name.
!macro SetDeviceFriendlyNameKmx PORTNAME MDNSNAME CODE
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  !insertmacro _KmxTag MDNSNAME `${MDNSNAME}`
  Kmx::SetDeviceFriendlyNameKmx
  Pop ${CODE}
!macroend

; SetScannerHostInfoKmx PCNAME PINNUMBER CODEPAGE PORTNAME? CODE
; Tags: PcName (hex of the computer name's bytes and a zero byte), PinNumber, CodePage (all
; required), PORTNAME (optional: the scanners behind that port only). Stores this computer's
; host-info record and presents it to the scanners; on failure the previous record is put back.
!macro SetScannerHostInfoKmx PCNAME PINNUMBER CODEPAGE PORTNAME CODE
  Push ""
  !insertmacro _KmxTag PcName `${PCNAME}`
  !insertmacro _KmxTag PinNumber `${PINNUMBER}`
  !insertmacro _KmxTag CodePage `${CODEPAGE}`
  !insertmacro _KmxOptionalTag PORTNAME `${PORTNAME}`
  Kmx::SetScannerHostInfoKmx
  Pop ${CODE}
!macroend

; SharePrinter PRINTOBJECTNAME SHARENAME CODE
; Tags: PRINTOBJECTNAME (the printer as the spooler names it), SHARENAME (both required).
!macro SharePrinter PRINTOBJECTNAME SHARENAME CODE
  Push ""
  !insertmacro _KmxTag PRINTOBJECTNAME `${PRINTOBJECTNAME}`
  !insertmacro _KmxTag SHARENAME `${SHARENAME}`
  Kmx::SharePrinter
  Pop ${CODE}
!macroend

; SwitchAllPrintObjectPortsKmx OLDPORT NEWPORT IPADDRESS? NETMASK? CODE
; Tags: OLDPORT, NEWPORT (required), IPADDRESS, NETMASK (optional, both or neither: the subnet
; entry stored first). Moves every local printer printing to OLDPORT onto NEWPORT.
!macro SwitchAllPrintObjectPortsKmx OLDPORT NEWPORT IPADDRESS NETMASK CODE
  Push ""
  !insertmacro _KmxTag OLDPORT `${OLDPORT}`
  !insertmacro _KmxTag NEWPORT `${NEWPORT}`
  !insertmacro _KmxOptionalTag IPADDRESS `${IPADDRESS}`
  !insertmacro _KmxOptionalTag NETMASK `${NETMASK}`
  Kmx::SwitchAllPrintObjectPortsKmx
  Pop ${CODE}
!macroend

; VerifyPrinterConnectedKmx PORTNAME CODE
; Tags: PORTNAME (required). Asks whether the device behind the port is connected.
!macro VerifyPrinterConnectedKmx PORTNAME CODE
  Push ""
  !insertmacro _KmxTag PORTNAME `${PORTNAME}`
  Kmx::VerifyPrinterConnectedKmx
  Pop ${CODE}
!macroend

; VerifySharedPrinter SYSTEMNAME SHARENAME CODE
; Tags: SYSTEMNAME (without leading backslashes), SHARENAME (both required; empty values are
; asked about). Asks whether \\SYSTEMNAME\SHARENAME is a printer share.
!macro VerifySharedPrinter SYSTEMNAME SHARENAME CODE
  Push ""
  !insertmacro _KmxTag SYSTEMNAME `${SYSTEMNAME}`
  !insertmacro _KmxTag SHARENAME `${SHARENAME}`
  Kmx::VerifySharedPrinter
  Pop ${CODE}
!macroend

!endif ; KMX_NSH_INCLUDED
