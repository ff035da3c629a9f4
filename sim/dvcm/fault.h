// An opt-in fault for testing how callers survive a client library that misbehaves in one
// function: KMX_SIM_FAULT=<function>:crash|hang (for example "KmxOpenPrinter:hang"), read once
// when the library loads. The first call of that function after the load misbehaves, later calls
// (from other threads meanwhile) work, so a test can tell "blocked by the fault" from "blocked by
// a lock the fault holds". Unset or malformed: no fault.
//   crash  the named function writes through a null pointer (an access violation);
//   hang   it blocks until the manual-reset event "kmxsim.release.<process id>" is set (which it
//          creates), then carries on as usual.
// Either happens on entry, before anything of the simulator is locked or journalled.
#pragma once

namespace kmxsim {

void readFault();
void enterFunction(const char* function);

}  // namespace kmxsim
