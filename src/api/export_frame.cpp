#include "api/export_frame.h"

namespace kmx {

volatile bool initialized = false;
HMODULE ownModule = nullptr;

}  // namespace kmx
