// The plugin's functions: one per export of the library's table (generated from it, less
// Initialize and Uninitialize, which the plugin's session calls itself), and CodeText.
#include "code_text.h"
#include "plugin_call.h"

#include "foundation/exception.h"

namespace {

// The last line of defence: nothing may unwind into the installer. The stack is as the
// function leaves it; an answer that could not be pushed is lost with the memory it needed.
template <class Body>
void guarded(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

#define KMXNSIS_ENTRY(name, shape)                                          \
    KMXNSIS_FUNCTION(name) {                                                \
        (void)parent;                                                       \
        (void)variables;                                                    \
        guarded([&] {                                                       \
            kmxnsis::ScriptCall call(stringSize, stackTop, extra);          \
            kmxnsis::callExport(call, #name, kmx::ExportShape::shape);      \
        });                                                                 \
    }
#include "plugin_entries.inc"

// Kmx::CodeText CODE: pushes one line of text for CODE. A CODE that is not a number is
// refused: the error flag is set and the text says so, it is never read as 0.
KMXNSIS_FUNCTION(CodeText) {
    (void)parent;
    (void)variables;
    guarded([&] {
        kmxnsis::ScriptCall call(stringSize, stackTop, extra);
        kmxnsis::ScriptString text;
        int code = 0;
        if (call.pop(text) && kmxnsis::parseCode(text, code)) {
            call.push(kmxnsis::codeText(code));
        } else {
            call.setErrorFlag();
            call.push(text + TEXT(": not a code"));
        }
    });
}
