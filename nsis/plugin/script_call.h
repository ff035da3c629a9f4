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

    // Whether `text` fits an installer string: at most string size - 1 characters.
    bool fits(const ScriptString& text) const;
    // Whether `text` fills an installer string to its last character: the installer cuts a
    // longer string there, so such a text may be the first part of a longer one.
    bool mayHaveBeenCut(const ScriptString& text) const;

    // Sets the script's error flag. Nothing here ever clears it: that is the author's.
    void setErrorFlag();

    ExtraParameters* extra() const { return extra_; }

private:
    int stringSize_;
    StackEntry** stackTop_;
    ExtraParameters* extra_;
};

}  // namespace kmxnsis
