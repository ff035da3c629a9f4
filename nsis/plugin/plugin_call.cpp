#include "plugin_call.h"

#include "buffer_call.h"
#include "library_session.h"
#include "script_text.h"

#include "foundation/exception.h"

namespace kmxnsis {

namespace {

using kmx::ExportShape;

// An answer as the script gets it: the code, and for buffer exports the output (empty unless
// the code is 0).
struct Answer {
    int code = 0;
    ScriptString output;
};

ScriptString hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    ScriptString out;
    for (unsigned char b : bytes) {
        out += static_cast<ScriptChar>(digits[b >> 4]);
        out += static_cast<ScriptChar>(digits[b & 15]);
    }
    return out;
}

// Calls the bound export; `params` is null when the script gave none.
Answer callBound(FARPROC entry, ExportShape shape, const char* params) {
    Answer answer;
    std::string output;
    answer.code = kmxmsi::callForAnswer(entry, shape, params, output);
    if (answer.code != 0) return answer;
    if (shape == ExportShape::ParamsBytes) {
        answer.output = hexOf(output);
    } else {
        // Text comes with its terminating zero, and back strictly: a character the script's
        // width cannot hold is refused rather than guessed.
        if (!output.empty() && output.back() == '\0') output.pop_back();
        answer.output = scriptTextOf(output);
    }
    return answer;
}

Answer answerOf(ScriptCall& call, const char* exportName, ExportShape shape) {
    Answer answer;
    ScriptString scriptParams;
    const bool given = kmx::takesParams(shape) && call.pop(scriptParams);
    std::string params;
    if (given) {
        // A parameter text that fills the installer's string may have lost its end (the
        // installer cuts longer strings there): a later tag, or its value's end, would be missing
        // without a sign. Refused, and nothing is called.
        if (call.mayHaveBeenCut(scriptParams)) {
            answer.code = ERROR_INVALID_PARAMETER;
            return answer;
        }
        try {
            params = libraryTextOf(scriptParams);
        } catch (const kmx::Exception& e) {
            answer.code = e.getErrorCode();
            return answer;
        }
    }
    LibrarySession& session = librarySession();
    if (const DWORD error = session.open(call.extra())) {
        answer.code = loadFailureCode(error);
        call.setErrorFlag();
        return answer;
    }
    const FARPROC entry = session.find(exportName);
    if (!entry) {
        answer.code = loadFailureCode(ERROR_PROC_NOT_FOUND);
        call.setErrorFlag();
    } else {
        try {
            answer = callBound(entry, shape, given ? params.c_str() : nullptr);
        } catch (const kmx::Exception& e) {
            answer.code = e.getErrorCode();
            answer.output.clear();
        }
        if (!call.fits(answer.output)) {
            // Longer than an installer string: cut, it would read as a whole answer.
            answer.code = ERROR_INSUFFICIENT_BUFFER;
            answer.output.clear();
        }
    }
    if (session.closesAfterEachCall()) session.close();
    return answer;
}

}  // namespace

void callExport(ScriptCall& call, const char* exportName, ExportShape shape) {
    Answer answer;
    try {
        answer = answerOf(call, exportName, shape);
    } catch (const std::bad_alloc&) {
        answer = Answer{ERROR_NOT_ENOUGH_MEMORY, ScriptString()};
    } catch (const kmx::Exception& e) {
        answer = Answer{e.getErrorCode(), ScriptString()};
    } catch (...) {
        // Anything else the plugin's own code raised: still one answer of the function's shape,
        // so that the script's Pops stay in step.
        answer = Answer{ERROR_INTERNAL_ERROR, ScriptString()};
    }
    call.pushAnswer(answer.code, kmx::answersBuffer(shape) ? &answer.output : nullptr);
}

}  // namespace kmxnsis
