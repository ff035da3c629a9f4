; An installer that calls the plugin once and then ends another way than after its sections:
; -DWAY=onInit calls it in .onInit and quits there; -DWAY=unOnInit writes its uninstaller to
; ${UNINSTALLER}, which calls it in un.onInit and aborts there. After its one call each writes
; "called: CODE" to ${RESULT}. (A page's leave callback and the user's cancel need the installer's
; window, which a silent run does not show.)
Name "kmx unload paths"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent

!include "${KIT}\Kmx.nsh"

; A call that loads the library (and answers without the client library: 126).
!macro CallOnce
  !insertmacro VerifyPrinterConnectedKmx "USB001" $0
  FileOpen $9 "${RESULT}" w
  FileWrite $9 "called: $0$\r$\n"
  FileClose $9
!macroend

!if "${WAY}" == "onInit"
  Function .onInit
    !insertmacro CallOnce
    Quit
  FunctionEnd
  Section
  SectionEnd
!else
  Section
    WriteUninstaller "${UNINSTALLER}"
  SectionEnd
  Function un.onInit
    !insertmacro CallOnce
    Abort
  FunctionEnd
  Section "Uninstall"
  SectionEnd
!endif
