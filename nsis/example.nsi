; example.nsi: an installer that does a product's Kmx tasks through Kmx.nsh, one step after
; another, and reports each answer.
;
; Build it (from the repository: scripts/example-installer does all of this):
;   makensis nsis/example.nsi        (the installer lands beside the script)
;   makensis -DKMX_CLIENT_FILE=path/to/nvkmdvcm.dll -DOUTFILE=setup.exe example.nsi
;                                    (in the release folder: the product's client library)
; Run it: setup.exe (a message box per step), or setup.exe /S (silent; the exit status is the
; number of steps that failed).
;
; Every value below is a !define with a default; give your own with -DNAME=value.

Unicode false                                   ; the library takes 8-bit text: ANSI NSIS
SetCompressor /SOLID lzma                       ; a third smaller than the default zlib

; ---- What the installer carries ----
; The library, and the product's device-communication client library that it loads. Beside this
; script when they are there (a release folder), else from the repository's build.
!ifndef KMX_LIBRARY_FILE
  !if /FileExists "nvkminst.dll"
    !define KMX_LIBRARY_FILE "nvkminst.dll"
  !else
    !define KMX_LIBRARY_FILE "../build/bin/nvkminst.dll"
  !endif
!endif
!ifndef KMX_CLIENT_FILE
  !if /FileExists "nvkmdvcm.dll"
    !define KMX_CLIENT_FILE "nvkmdvcm.dll"
  !else
    ; The repository's simulated client library: only for trying the installer out.
    !define KMX_CLIENT_FILE "../build/bin/nvkmdvcm.dll"
  !endif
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
!ifndef PC_NAME_HEX                             ; this computer's name for the scanners: hex of
  !define PC_NAME_HEX "4b6d78506300"            ; its bytes and a zero byte ("KmxPc")
!endif
!ifndef PIN_NUMBER
  !define PIN_NUMBER "1234"
!endif
!ifndef CODE_PAGE
  !define CODE_PAGE "1252"
!endif
!ifndef REMOTE_SUBNETS                          ; "address;" or "address:mask;" entries
  !define REMOTE_SUBNETS "203.0.113.0;"
!endif
!ifndef FIREWALL_PROGRAM                        ; the product's program the firewall lets through
  !define FIREWALL_PROGRAM "$PROGRAMFILES\Kmx\kmxscan.exe"
!endif
!ifndef FIREWALL_NAME
  !define FIREWALL_NAME "Kmx Scan"
!endif
!ifndef PRINTER                                 ; a local printer to share, and its share name
  !define PRINTER "Kmx Printer"
!endif
!ifndef PRINTER_SHARE
  !define PRINTER_SHARE "KmxPrinter"
!endif
!ifndef REMOTE_SYSTEM                           ; a printer share on another computer: the port
  !define REMOTE_SYSTEM "pc1"                   ; \\REMOTE_SYSTEM\REMOTE_SHARE
!endif
!ifndef REMOTE_SHARE
  !define REMOTE_SHARE "Laser"
!endif
!ifndef MONITOR_PORT                            ; a port of the product's own port monitor
  !define MONITOR_PORT ""                       ; (empty: one request, no waiting)
!endif
!ifndef OLD_PORT                                ; printers on OLD_PORT move to NEW_PORT
  !define OLD_PORT "LPT1:"
!endif
!ifndef NEW_PORT
  !define NEW_PORT "\\${REMOTE_SYSTEM}\${REMOTE_SHARE}"
!endif

Name "Kmx example"
OutFile "${OUTFILE}"
RequestExecutionLevel admin                     ; firewall, spooler and HKLM need it
ShowInstDetails show

; The library will be unpacked to $PLUGINSDIR\nvkminst.dll, where Kmx.nsh looks by default
; (!define KMX_DLL before the include to put it elsewhere).
!include "Kmx.nsh"

Var failures

; Shows one step's answer: always in the details list, and in a message box unless silent.
!macro Report STEP CODE OUTPUT
  DetailPrint "${STEP}: ${CODE} ${OUTPUT}"
  IfSilent +2
    MessageBox MB_OK "${STEP}$\r$\nanswer: ${CODE}$\r$\n${OUTPUT}"
  ${If} ${CODE} <> 0
    IntOp $failures $failures + 1
  ${EndIf}
!macroend

Page instfiles

Section "Kmx tasks"
  StrCpy $failures 0

  ; 1. The library and its client library, side by side: the library finds its client library
  ;    in its own folder.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\nvkminst.dll" "${KMX_LIBRARY_FILE}"
  File "/oname=$PLUGINSDIR\nvkmdvcm.dll" "${KMX_CLIENT_FILE}"

  ; 2. Initialize first: every other export answers 1359 until then.
  !insertmacro Initialize $0
  !insertmacro Report "Initialize" $0 ""

  ; 3. Ask the device: does it support INA, and what is its network name?
  !insertmacro GetINAInfoKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetINAInfoKmx ${DEVICE_PORT}" $0 $1
  !insertmacro GetDeviceFriendlyNameKmx "${DEVICE_PORT}" $0 $1
  !insertmacro Report "GetDeviceFriendlyNameKmx ${DEVICE_PORT}" $0 $1

  ; 4. Tell the scanners how to address scans to this computer.
  !insertmacro SetScannerHostInfoKmx "${PC_NAME_HEX}" "${PIN_NUMBER}" "${CODE_PAGE}" "" $0
  !insertmacro Report "SetScannerHostInfoKmx" $0 ""

  ; 5. Let the product find devices in a remote subnet.
  !insertmacro RegisterRemoteSubnetsKmx "${REMOTE_SUBNETS}" $0
  !insertmacro Report "RegisterRemoteSubnetsKmx ${REMOTE_SUBNETS}" $0 ""

  ; 6. Let the product's program through Windows Firewall.
  !insertmacro AddProgramFirewallException "${FIREWALL_PROGRAM}" "${FIREWALL_NAME}" $0
  !insertmacro Report "AddProgramFirewallException ${FIREWALL_PROGRAM}" $0 ""

  ; 7. Share the local printer.
  !insertmacro SharePrinter "${PRINTER}" "${PRINTER_SHARE}" $0
  !insertmacro Report "SharePrinter ${PRINTER}" $0 ""

  ; 8. Ports: one for a printer shared by another computer, one of the product's port monitor.
  !insertmacro CreateP2PPort "${REMOTE_SYSTEM}" "${REMOTE_SHARE}" $0
  !insertmacro Report "CreateP2PPort \\${REMOTE_SYSTEM}\${REMOTE_SHARE}" $0 ""
  !insertmacro AddPortKmx "${MONITOR_PORT}" $0
  !insertmacro Report "AddPortKmx ${MONITOR_PORT}" $0 ""

  ; 9. Move the printers of the old port to the new one (no subnet to store: "" "").
  !insertmacro SwitchAllPrintObjectPortsKmx "${OLD_PORT}" "${NEW_PORT}" "" "" $0
  !insertmacro Report "SwitchAllPrintObjectPortsKmx ${OLD_PORT} -> ${NEW_PORT}" $0 ""

  ; 10. Done: Uninitialize also unloads the library, so that $PLUGINSDIR can be removed.
  !insertmacro Uninitialize $0
  !insertmacro Report "Uninitialize" $0 ""

  DetailPrint "$failures step(s) failed"
  SetErrorLevel $failures
SectionEnd
