; example.nsi: an installer and its uninstaller that do a product's Kmx tasks through the Kmx
; plugin, one step after another, and report each answer.
;
; Build it from the kit's folder as it is unzipped (the plugin from Plugins, the include from
; Include, the simulated client library from Simulator):
;   makensis Examples/Kmx/example.nsi              -> Examples/Kmx/kmx-example-installer.exe
;   makensis -DANSI Examples/Kmx/example.nsi       (an ANSI installer: the same steps)
;   makensis -DKMX_CLIENT_FILE=path\to\@KMX_CLIENT_LIBRARY@ Examples/Kmx/example.nsi
;                                                  (with the product's real client library)
; Run it: kmx-example-installer.exe (a message box per step), or with /S (silent: each step's
; answer goes to kmx-example-installer.log beside the installer, and the exit status is the
; number of steps that failed). It installs into $PROGRAMFILES\Kmx Example (/D=folder for
; another) its uninstaller, uninstall.exe; run that with /S to undo what the installer made (its
; log: kmx-example-uninstall.log in the temp folder).
;
; What it changes on the computer it makes itself, and its uninstaller undoes: a firewall rule
; for the example's program in the install folder, a port \\REMOTE_SYSTEM\REMOTE_SHARE made only
; when the port is not there yet, and the install folder. Steps that would change what was there
; before (read the host-info record, which makes it on first use; share a printer; move printers
; to another port; store the host-info record; register subnets; ask the product's port monitor
; for a port) run only when their !define is given, ask first unless silent, and are not undone.
;
; Every value below is a !define with a default; give your own with -DNAME=value.

!ifdef ANSI
  Unicode false                                 ; the plugin's x86-ansi flavour
!endif
SetCompressor /SOLID lzma                       ; a third smaller than the default zlib

; ---- What the installer carries ----
; The client library the library loads for the device steps: the kit's simulator, found from this
; script's folder (makensis works from there), unless the product's own is given.
!ifndef KMX_CLIENT_FILE
  !define KMX_CLIENT_FILE "..\..\Simulator\@KMX_CLIENT_LIBRARY@"
  !warning "built with the simulated client library (${KMX_CLIENT_FILE}): for trying the kit, never for shipping"
!endif
!if ! /FileExists "${KMX_CLIENT_FILE}"
  !error "no client library at ${KMX_CLIENT_FILE}: give the product's with -DKMX_CLIENT_FILE=..."
!endif
!ifndef OUTFILE
  !define OUTFILE "kmx-example-installer.exe"
!endif

; ---- What the installer does ----
!define /ifndef DEVICE_PORT "NET_192.0.2.10"    ; the spooler port the product's device is on
!define /ifndef FIREWALL_NAME "Kmx Example"     ; the rule for $INSTDIR\FIREWALL_FILE
!define /ifndef FIREWALL_FILE "kmx-example.exe"
!define /ifndef REMOTE_SYSTEM "kmx-example-pc"  ; the port \\REMOTE_SYSTEM\REMOTE_SHARE, made and
!define /ifndef REMOTE_SHARE "KmxExample"       ; removed again when it was not there before
; Given only on purpose (empty: the step is left out):
!define /ifndef HOST_INFO ""                    ; 1: read the host-info record (made on first use)
!define /ifndef PRINTER ""                      ; a local printer to share as PRINTER_SHARE
!define /ifndef PRINTER_SHARE "KmxPrinter"
!define /ifndef OLD_PORT ""                     ; every printer on OLD_PORT moves to NEW_PORT
!define /ifndef NEW_PORT ""
!define /ifndef PC_NAME_HEX ""                  ; the host-info record to store: hex of the
!define /ifndef PIN_NUMBER "1234"               ; computer name's bytes and a zero byte
!define /ifndef CODE_PAGE "1252"
!define /ifndef REMOTE_SUBNETS ""               ; "address;" or "address:mask;" entries
!define /ifndef MONITOR_PORT ""                 ; "-": one request; else the port to wait for
; A test hook: abort the install after the firewall step, as an installer's error path does.
!define /ifndef ABORT_AFTER_FIREWALL ""

Name "Kmx example"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Kmx Example"
RequestExecutionLevel admin                     ; firewall, spooler and HKLM need it
ShowInstDetails show
ShowUninstDetails show

!addincludedir "..\..\Include"                  ; the kit's layout
!include "Kmx.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

Var failures
Var log
Var reportText

; Shows one step's answer: in the details list, in the log when silent, else in a message box.
; COUNT 1: a nonzero code counts as a failed step.
!macro Report STEP CODE OUTPUT COUNT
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
  ${AndIf} ${COUNT} = 1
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
; Written into the install folder when the installer made the port, so the uninstaller removes
; only a port the installer made.
!define PORT_MARKER "$INSTDIR\kmx-example-port.txt"

Page directory
Page instfiles
UninstPage instfiles

Section "Kmx tasks"
  StrCpy $failures 0
  ${If} ${Silent}
    StrCpy $0 "$EXEPATH" -4
    FileOpen $log "$0.log" w
  ${EndIf}

  ; 1. The product's client library beside the library, for the device steps. The plugin puts
  ;    the library there itself, on its first call.
  !insertmacro KmxClientLibrary "${KMX_CLIENT_FILE}"

  ; 2. Ask the device: does it support INA, what is its network name, is it connected? A
  ;    negative code (and the error flag) says the library itself could not be loaded.
  !insertmacro GetINAInfoKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetINAInfoKmx ${DEVICE_PORT}" $0 $1 1
  ${If} $0 < 0
    Goto done
  ${EndIf}
  !insertmacro GetDeviceFriendlyNameKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetDeviceFriendlyNameKmx ${DEVICE_PORT}" $0 $1 1
  !insertmacro VerifyPrinterConnectedKmx "${DEVICE_PORT}" $0
  !insertmacro Report "VerifyPrinterConnectedKmx ${DEVICE_PORT}" $0 "" 1

  ; 3. The record the scanners address scans to this computer by: reading it makes it.
  !insertmacro AskFirst "${HOST_INFO}" "GetScannerHostInfoKmx" hostInfoRead
    !insertmacro GetScannerHostInfoKmx $0 $1
    !insertmacro Report "GetScannerHostInfoKmx" $0 $1 1
  hostInfoRead:
  !insertmacro AskFirst "${PC_NAME_HEX}" "SetScannerHostInfoKmx" hostInfoDone
    !insertmacro SetScannerHostInfoKmx "${PC_NAME_HEX}" "${PIN_NUMBER}" "${CODE_PAGE}" "" $0
    !insertmacro Report "SetScannerHostInfoKmx" $0 "" 1
  hostInfoDone:

  ; 4. Let the product find devices in a remote subnet.
  !insertmacro AskFirst "${REMOTE_SUBNETS}" "RegisterRemoteSubnetsKmx" subnetsDone
    !insertmacro RegisterRemoteSubnetsKmx "${REMOTE_SUBNETS}" $0
    !insertmacro Report "RegisterRemoteSubnetsKmx ${REMOTE_SUBNETS}" $0 "" 1
  subnetsDone:

  ; 5. The install folder and its uninstaller, which undoes the steps below.
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; 6. The firewall: can it be configured here? Then a rule for the example's own program.
  !insertmacro CreateP2PExceptions $0
  !insertmacro Report "CreateP2PExceptions" $0 "" 1
  !insertmacro AddProgramFirewallException "$INSTDIR\${FIREWALL_FILE}" "${FIREWALL_NAME}" $0
  !insertmacro Report "AddProgramFirewallException $INSTDIR\${FIREWALL_FILE}" $0 "" 1
  !if "${ABORT_AFTER_FIREWALL}" != ""
    ${If} ${Silent}
      FileClose $log
    ${EndIf}
    Abort "stopped after the firewall step, as asked"
  !endif

  ; 7. A port for a printer another computer shares, unless the computer has it already.
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKLM "${LOCAL_PORTS}" "${EXAMPLE_PORT}"
  StrCpy $1 1
  ${If} ${Errors}
    StrCpy $1 0
  ${EndIf}
  SetRegView 32
  ${If} $1 = 0
    !insertmacro CreateP2PPort "${REMOTE_SYSTEM}" "${REMOTE_SHARE}" $0
    !insertmacro Report "CreateP2PPort ${EXAMPLE_PORT}" $0 "" 1
    ${If} $0 = 0
      FileOpen $2 "${PORT_MARKER}" w
      FileClose $2
    ${EndIf}
  ${Else}
    !insertmacro Skip "CreateP2PPort ${EXAMPLE_PORT}" "the port is there already"
  ${EndIf}

  ; 8. Steps that change what was there before: only when asked for.
  !insertmacro AskFirst "${PRINTER}" "SharePrinter" shareDone
    !insertmacro SharePrinter "${PRINTER}" "${PRINTER_SHARE}" $0
    !insertmacro Report "SharePrinter ${PRINTER}" $0 "" 1
  shareDone:
  !insertmacro AskFirst "${MONITOR_PORT}" "AddPortKmx" monitorDone
    ${If} "${MONITOR_PORT}" == "-"
      !insertmacro AddPortKmx "" $0
    ${Else}
      !insertmacro AddPortKmx "${MONITOR_PORT}" $0
    ${EndIf}
    !insertmacro Report "AddPortKmx ${MONITOR_PORT}" $0 "" 1
  monitorDone:
  !insertmacro AskFirst "${OLD_PORT}" "SwitchAllPrintObjectPortsKmx" switchDone
    !insertmacro SwitchAllPrintObjectPortsKmx "${OLD_PORT}" "${NEW_PORT}" "" "" $0
    !insertmacro Report "SwitchAllPrintObjectPortsKmx ${OLD_PORT} -> ${NEW_PORT}" $0 "" 1
  switchDone:

done:
  ; Nothing to end: the plugin unloads the library when the installer ends.
  DetailPrint "$failures step(s) failed"
  ${If} ${Silent}
    FileWrite $log "$failures step(s) failed$\r$\n"
    FileClose $log
  ${EndIf}
  SetErrorLevel $failures
SectionEnd

; The uninstaller: the plugin comes with it as every plugin does, and carries the library.
Section "Uninstall"
  StrCpy $failures 0
  ${If} ${Silent}
    FileOpen $log "$TEMP\kmx-example-uninstall.log" w
  ${EndIf}

  ; A firewall that is stopped or refuses must not keep the product from being removed: the
  ; answer is logged and the uninstall goes on.
  !insertmacro RemoveProgramFirewallException "$INSTDIR\${FIREWALL_FILE}" $0
  !insertmacro Report "RemoveProgramFirewallException $INSTDIR\${FIREWALL_FILE}" $0 "" 0

  ${If} ${FileExists} "${PORT_MARKER}"
    Call un.DeleteExamplePort
    Pop $0
    !insertmacro Report "delete port ${EXAMPLE_PORT}" $0 "" 1
    Delete "${PORT_MARKER}"
  ${EndIf}

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DetailPrint "$failures step(s) failed"
  ${If} ${Silent}
    FileWrite $log "$failures step(s) failed$\r$\n"
    FileClose $log
  ${EndIf}
  SetErrorLevel $failures
SectionEnd

; Pushes the answer of asking the local port monitor to delete EXAMPLE_PORT (0: deleted), as
; Windows' own port dialog does: XcvDataW "DeletePort" with the port's name.
Function un.DeleteExamplePort
  System::Store "s"
  System::Call "*(p 0, p 0, i 1) p .r2"          ; PRINTER_DEFAULTS, SERVER_ACCESS_ADMINISTER
  System::Call "winspool.drv::OpenPrinter(t ',XcvMonitor Local Port', *p .r1, p r2) i .r0 ?e"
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
