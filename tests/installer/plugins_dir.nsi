; A Unicode installer that asks the simulated device behind NET_192.0.2.10 for its INA answer,
; with the client library beside the library in $PLUGINSDIR: run with a temp folder whose name the
; code page cannot hold, it must answer as from any other folder. Writes "ina: CODE OUTPUT" to
; ${RESULT}.
Name "kmx plugins folder"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent

!include "${KIT}\Kmx.nsh"

Section
  !insertmacro KmxClientLibrary "${CLIENT}"
  !insertmacro GetINAInfoKmx "NET_192.0.2.10" $0 $1
  FileOpen $9 "${RESULT}" w
  FileWrite $9 "ina: $0 $1$\r$\n"
  FileClose $9
SectionEnd
