// Alone in its file: a test program that defines the table itself leaves this file out of its link.
#include "windows/text_calls.h"

namespace kmx {

const TextCalls systemTextCalls = {&::MultiByteToWideChar, &::WideCharToMultiByte};

}  // namespace kmx
