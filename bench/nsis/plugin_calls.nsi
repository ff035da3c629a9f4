; The plugin's call times as an installer sees them: the first call (writing the library into
; $PLUGINSDIR, loading and starting it) and the mean of later calls, each of a function that
; answers at once (EnableFirewallExceptionsKmx with no tag: 87, nothing written). Prints to
; ${RESULT}: "first: N us" and "later: N us". Built Unicode, or ANSI with -DANSI.
!ifdef ANSI
  Unicode false
!endif
Name "kmx plugin call times"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
!include "LogicLib.nsh"
!include "${KIT}\Kmx.nsh"

!define LATER_CALLS 200

; $R0 = the performance counter now.
!macro Now
  System::Call "kernel32::QueryPerformanceCounter(*l .R0)"
!macroend

Section
  System::Call "kernel32::QueryPerformanceFrequency(*l .R9)"
  FileOpen $9 "${RESULT}" w
  !insertmacro Now
  StrCpy $R1 $R0
  Kmx::EnableFirewallExceptionsKmx ""
  Pop $0
  !insertmacro Now
  System::Int64Op $R0 - $R1
  Pop $R2
  System::Int64Op $R2 * 1000000
  Pop $R2
  System::Int64Op $R2 / $R9
  Pop $R2
  FileWrite $9 "first: $R2 us (code $0)$\r$\n"
  !insertmacro Now
  StrCpy $R1 $R0
  ${For} $R3 1 ${LATER_CALLS}
    Kmx::EnableFirewallExceptionsKmx ""
    Pop $0
  ${Next}
  !insertmacro Now
  System::Int64Op $R0 - $R1
  Pop $R2
  System::Int64Op $R2 * 1000000
  Pop $R2
  System::Int64Op $R2 / $R9
  Pop $R2
  System::Int64Op $R2 / ${LATER_CALLS}
  Pop $R2
  FileWrite $9 "later: $R2 us (code $0)$\r$\n"
  FileClose $9
SectionEnd
