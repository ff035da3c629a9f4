// Alone in its file: a test program that defines the table itself leaves this file out of its link.
#include "windows/wide_load.h"

namespace kmx {

const LoaderCalls systemLoaderCalls = {&::GetModuleFileNameW, &::LoadLibraryExW,
                                       &::GetFileAttributesW, &::GetSystemDirectoryW};

}  // namespace kmx
