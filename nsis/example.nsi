; example.nsi: an installer that does a product's Kmx tasks through Kmx.nsh, one step after
; another, and reports each answer.
;
; Build it from the kit's folder as it is unzipped (the library from Plugins\x86-ansi, the
; include from Include, the simulated client library from Simulator):
;   makensis Examples/example.nsi                  -> Examples/kmx-example-installer.exe
;   makensis -DKMX_CLIENT_FILE=path\to\nvkmdvcm.dll Examples/example.nsi
;                                                  (with the product's real client library)
; Run it: kmx-example-installer.exe (a message box per step), or with /S (silent: each step's
; answer goes to kmx-example-installer.log beside the installer, and the exit status is the
; number of steps that failed).
;
; What it changes on the computer it makes itself and undoes at the end: a firewall rule for a
; program of its own, and a port \\REMOTE_SYSTEM\REMOTE_SHARE that it makes only when the port is
; not there yet. Steps that would change what was there before (share a printer, move printers
; to another port, store the host-info record, register subnets, ask the product's port monitor
; for a port) run only when their !define is given, and ask first unless silent.
;
; Every value below is a !define with a default; give your own with -DNAME=value.

Unicode false                                   ; the library takes 8-bit text: ANSI NSIS
SetCompressor /SOLID lzma                       ; a third smaller than the default zlib

; ---- What the installer carries ----
; The library and the device-communication client library it loads: the kit's, found from this
; script's folder (makensis works from there), else the repository's build.
!ifndef KMX_LIBRARY_FILE
  !if /FileExists "../Plugins/x86-ansi/nvkminst.dll"
    !define KMX_LIBRARY_FILE "../Plugins/x86-ansi/nvkminst.dll"
  !else
    !define KMX_LIBRARY_FILE "../build/bin/nvkminst.dll"
  !endif
!endif
!ifndef KMX_CLIENT_FILE
  ; The kit's simulated client library: for trying the example only, never for shipping.
  !if /FileExists "../Simulator/nvkmdvcm.dll"
    !define KMX_CLIENT_FILE "../Simulator/nvkmdvcm.dll"
  !else
    !define KMX_CLIENT_FILE "../build/bin/nvkmdvcm.dll"
  !endif
  !warning "built with the simulated client library (${KMX_CLIENT_FILE}): for trying the kit, never for shipping"
!endif
!if ! /FileExists "${KMX_LIBRARY_FILE}"
  !error "no library at ${KMX_LIBRARY_FILE}: give its path with -DKMX_LIBRARY_FILE=..."
!endif
!if ! /FileExists "${KMX_CLIENT_FILE}"
  !error "no client library at ${KMX_CLIENT_FILE}: give the product's with -DKMX_CLIENT_FILE=..."
!endif
!ifndef OUTFILE
  !define OUTFILE "kmx-example-installer.exe"
!endif

; ---- What the installer does ----
!ifndef DEVICE_PORT                             ; the spooler port the product's device is on
  !define DEVICE_PORT "NET_192.0.2.10"
!endif
!ifndef FIREWALL_PROGRAM                        ; a program of the example's own: the rule made
  !define FIREWALL_PROGRAM "$PROGRAMFILES\Kmx Example\kmx-example.exe"  ; and removed again
!endif
!ifndef FIREWALL_NAME
  !define FIREWALL_NAME "Kmx Example"
!endif
!ifndef REMOTE_SYSTEM                           ; the port \\REMOTE_SYSTEM\REMOTE_SHARE, made and
  !define REMOTE_SYSTEM "kmx-example-pc"        ; removed again when it was not there before
!endif
!ifndef REMOTE_SHARE
  !define REMOTE_SHARE "KmxExample"
!endif
; Given only on purpose (empty: the step is left out):
!define /ifndef PRINTER ""                      ; a local printer to share as PRINTER_SHARE
!define /ifndef PRINTER_SHARE "KmxPrinter"
!define /ifndef OLD_PORT ""                     ; every printer on OLD_PORT moves to NEW_PORT
!define /ifndef NEW_PORT ""
!define /ifndef PC_NAME_HEX ""                  ; the host-info record to store: hex of the
!define /ifndef PIN_NUMBER "1234"               ; computer name's bytes and a zero byte
!define /ifndef CODE_PAGE "1252"
!define /ifndef REMOTE_SUBNETS ""               ; "address;" or "address:mask;" entries
!define /ifndef MONITOR_PORT ""                 ; "-": one request; else the port to wait for

Name "Kmx example"
OutFile "${OUTFILE}"
RequestExecutionLevel admin                     ; firewall, spooler and HKLM need it
ShowInstDetails show

!addincludedir "../Include"                      ; the kit's layout
!addincludedir "."                              ; the repository's
!include "Kmx.nsh"
!include "x64.nsh"

Var failures
Var log
Var portWasThere
Var reportText

; Shows one step's answer: in the details list, in the log when silent, else in a message box.
!macro Report STEP CODE OUTPUT
  !insertmacro KmxCodeText ${CODE} $reportText
  DetailPrint "${STEP}: $reportText"
  ${If} ${Silent}
    FileWrite $log "${STEP}: $reportText$\r$\n"
    ${If} `${OUTPUT}` != ""
      FileWrite $log "  output: ${OUTPUT}$\r$\n"
    ${EndIf}
  ${Else}
    MessageBox MB_OK "${STEP}$\r$\n$reportText$\r$\n${OUTPUT}"
  ${EndIf}
  ${If} ${CODE} <> 0
    IntOp $failures $failures + 1
  ${EndIf}
!macroend

; A step that was left out, and why.
!macro Skip STEP WHY
  DetailPrint "${STEP}: left out (${WHY})"
  ${If} ${Silent}
    FileWrite $log "${STEP}: left out (${WHY})$\r$\n"
  ${EndIf}
!macroend

; Jumps to LABEL unless the step may change what was there before: its !define was given, and
; the user agrees (a silent run counts as agreeing: the value was given on purpose).
!macro AskFirst VALUE STEP LABEL
  ${If} `${VALUE}` == ""
    !insertmacro Skip "${STEP}" "not asked for"
    Goto ${LABEL}
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION "${STEP}$\r$\nThis changes the computer and is not undone. Go on?" /SD IDYES IDYES ${LABEL}_go
  !insertmacro Skip "${STEP}" "declined"
  Goto ${LABEL}
  ${LABEL}_go:
!macroend

; The local port monitor's ports are values of this key; the 64-bit view on 64-bit Windows.
!define LOCAL_PORTS "Software\Microsoft\Windows NT\CurrentVersion\Ports"
!define EXAMPLE_PORT "\\${REMOTE_SYSTEM}\${REMOTE_SHARE}"

Page instfiles

Section "Kmx tasks"
  StrCpy $failures 0
  ${If} ${Silent}
    StrCpy $0 "$EXEPATH" -4
    FileOpen $log "$0.log" w
  ${EndIf}

  ; 1. The library and its client library, side by side in $PLUGINSDIR.
  !insertmacro KmxExtractLibraries

  ; 2. Initialize first: every other export answers 1359 until then. A negative code (and the
  ;    error flag) says the library itself could not be loaded.
  !insertmacro Initialize $0
  !insertmacro Report "Initialize" $0 ""
  ${If} $0 < 0
    Goto done
  ${EndIf}

  ; 3. Ask the device: does it support INA, what is its network name, is it connected?
  !insertmacro GetINAInfoKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetINAInfoKmx ${DEVICE_PORT}" $0 $1
  !insertmacro GetDeviceFriendlyNameKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetDeviceFriendlyNameKmx ${DEVICE_PORT}" $0 $1
  !insertmacro VerifyPrinterConnectedKmx "${DEVICE_PORT}" $0
  !insertmacro Report "VerifyPrinterConnectedKmx ${DEVICE_PORT}" $0 ""

  ; 4. The record the scanners address scans to this computer by (made on first use).
  !insertmacro GetScannerHostInfoKmx $0 $1
  !insertmacro Report "GetScannerHostInfoKmx" $0 $1
  !insertmacro AskFirst "${PC_NAME_HEX}" "SetScannerHostInfoKmx" hostInfoDone
    !insertmacro SetScannerHostInfoKmx "${PC_NAME_HEX}" "${PIN_NUMBER}" "${CODE_PAGE}" "" $0
    !insertmacro Report "SetScannerHostInfoKmx" $0 ""
  hostInfoDone:

  ; 5. Let the product find devices in a remote subnet.
  !insertmacro AskFirst "${REMOTE_SUBNETS}" "RegisterRemoteSubnetsKmx" subnetsDone
    !insertmacro RegisterRemoteSubnetsKmx "${REMOTE_SUBNETS}" $0
    !insertmacro Report "RegisterRemoteSubnetsKmx ${REMOTE_SUBNETS}" $0 ""
  subnetsDone:

  ; 6. The firewall: can it be configured here? Then a rule for the example's own program.
  !insertmacro CreateP2PExceptions $0
  !insertmacro Report "CreateP2PExceptions" $0 ""
  !insertmacro AddProgramFirewallException "${FIREWALL_PROGRAM}" "${FIREWALL_NAME}" $0
  !insertmacro Report "AddProgramFirewallException ${FIREWALL_PROGRAM}" $0 ""

  ; 7. A port for a printer another computer shares, unless the computer has it already.
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKLM "${LOCAL_PORTS}" "${EXAMPLE_PORT}"
  StrCpy $portWasThere 1
  ${If} ${Errors}
    StrCpy $portWasThere 0
  ${EndIf}
  SetRegView 32
  ${If} $portWasThere = 0
    !insertmacro CreateP2PPort "${REMOTE_SYSTEM}" "${REMOTE_SHARE}" $0
    !insertmacro Report "CreateP2PPort ${EXAMPLE_PORT}" $0 ""
  ${Else}
    !insertmacro Skip "CreateP2PPort ${EXAMPLE_PORT}" "the port is there already"
  ${EndIf}

  ; 8. Steps that change what was there before: only when asked for.
  !insertmacro AskFirst "${PRINTER}" "SharePrinter" shareDone
    !insertmacro SharePrinter "${PRINTER}" "${PRINTER_SHARE}" $0
    !insertmacro Report "SharePrinter ${PRINTER}" $0 ""
  shareDone:
  !insertmacro AskFirst "${MONITOR_PORT}" "AddPortKmx" monitorDone
    ${If} "${MONITOR_PORT}" == "-"
      !insertmacro AddPortKmx "" $0
    ${Else}
      !insertmacro AddPortKmx "${MONITOR_PORT}" $0
    ${EndIf}
    !insertmacro Report "AddPortKmx ${MONITOR_PORT}" $0 ""
  monitorDone:
  !insertmacro AskFirst "${OLD_PORT}" "SwitchAllPrintObjectPortsKmx" switchDone
    !insertmacro SwitchAllPrintObjectPortsKmx "${OLD_PORT}" "${NEW_PORT}" "" "" $0
    !insertmacro Report "SwitchAllPrintObjectPortsKmx ${OLD_PORT} -> ${NEW_PORT}" $0 ""
  switchDone:

  ; 9. Undo what the example made: the firewall rule, and the port when it made it.
  !insertmacro RemoveProgramFirewallException "${FIREWALL_PROGRAM}" $0
  !insertmacro Report "undo: RemoveProgramFirewallException ${FIREWALL_PROGRAM}" $0 ""
  ${If} $portWasThere = 0
    Call DeleteExamplePort
    Pop $0
    !insertmacro Report "undo: delete port ${EXAMPLE_PORT}" $0 ""
  ${EndIf}

  ; 10. Done: Uninitialize also unloads the library, so that $PLUGINSDIR can be removed.
  !insertmacro Uninitialize $0
  !insertmacro Report "Uninitialize" $0 ""

done:
  DetailPrint "$failures step(s) failed"
  ${If} ${Silent}
    FileWrite $log "$failures step(s) failed$\r$\n"
    FileClose $log
  ${EndIf}
  SetErrorLevel $failures
SectionEnd

; Pushes the answer of asking the local port monitor to delete EXAMPLE_PORT (0: deleted), as
; Windows' own port dialog does: XcvDataW "DeletePort" with the port's name.
Function DeleteExamplePort
  System::Store "s"
  System::Call "*(p 0, p 0, i 1) p .r2"          ; PRINTER_DEFAULTSA, SERVER_ACCESS_ADMINISTER
  System::Call "winspool.drv::OpenPrinterA(m ',XcvMonitor Local Port', *p .r1, p r2) i .r0 ?e"
  Pop $3
  System::Free $2
  ${If} $0 = 0
    Push $3
  ${Else}
    StrLen $4 "${EXAMPLE_PORT}"
    IntOp $4 $4 + 1
    IntOp $4 $4 * 2
    System::Call "winspool.drv::XcvDataW(p r1, w 'DeletePort', w '${EXAMPLE_PORT}', i r4, p 0, i 0, *i 0 r5, *i 0 r6) i .r0 ?e"
    Pop $3
    System::Call "winspool.drv::ClosePrinter(p r1)"
    ${If} $0 = 0
      Push $3
    ${Else}
      Push $6
    ${EndIf}
  ${EndIf}
  System::Store "l"
FunctionEnd
