// One plugin call as the installer makes it: its string stack, its string size and its error
// flag.
#pragma once

#include "plugin_abi.h"

#include <string>

namespace kmxnsis {

using ScriptString = std::basic_string<ScriptChar>;

class ScriptCall {
public:
    ScriptCall(int stringSize, StackEntry** stackTop, ExtraParameters* extra)
        : stringSize_(stringSize), stackTop_(stackTop), extra_(extra) {}

    // True and the top string, taken off the stack; false, and `text` untouched, when the stack
    // is empty.
    bool pop(ScriptString& text);
    // Puts `text` on the stack. Raises Win32Exception 8 when no memory is left; the caller
    // checks that `text` fits (`fits`), as a longer one would be cut.
    void push(const ScriptString& text);
    void pushNumber(int number);
    // A function's answer: `code` on top and, when `output` is given, the output under it. Both
    // entries are made before either goes on the stack, so a failed allocation (Win32Exception
    // 8) leaves neither, never half an answer.
    void pushAnswer(int code, const ScriptString* output);

    // Whether `text` fits an installer string: at most string size - 1 characters.
    bool fits(const ScriptString& text) const;
    // Whether `text` fills an installer string to its last character: the installer cuts a
    // longer string there, so such a text may be the first part of a longer one.
    bool mayHaveBeenCut(const ScriptString& text) const;

    // Sets the script's error flag. Nothing here ever clears it: that is the author's.
    void setErrorFlag();

    ExtraParameters* extra() const { return extra_; }

private:
    void link(StackEntry* entry);

    int stringSize_;
    StackEntry** stackTop_;
    ExtraParameters* extra_;
};

}  // namespace kmxnsis
